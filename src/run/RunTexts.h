#pragma once

#include <QString>

// The stock texts of the runs (converter, joiner, splitter, burner and
// quorvane-convert), each spelt here once. Labels, log lines and message
// boxes keep their historic spelling and blanks.
namespace RunTexts {

// The message box and log line of a source the engine cannot open.
QString openError();
// The label and log line of a job that ended without an output and without
// an engine error.
QString cannotConvert();
// The question of Abort, with its trailing blanks.
QString abortQuestion();
// The message box of a run's first engine error: the error's first line
// without "Error", its code, and the advice, with its trailing blanks.
QString errorBox(const QString &firstLine, long code);
// " (code)" after an error text.
QString errorCode(long code);
// The grid state of an item whose job reported an engine error.
QString conversionError(long code);
// Why the machine may not sleep while a run goes.
QString sleepReason();
// "Time Left: " and whole seconds as H:MM:SS.
QString timeLeft(long seconds);
// The time-left label of a run window before its first run.
QString timeLeftBeforeRun();
// "FPS:" and the frames per second.
QString fps(long framesPerSecond);
// A bar's text: "25 %".
QString percent(long value);
// The total label: "Total (2/5)".
QString total(long current, long count);
// The window and main window captions while a run goes: "(25 %) " and the
// application's title.
QString caption(const QString &runBarText);
// A source's file name as the current label shows it: its first 50
// characters and "..." when longer.
QString shownName(const QString &name);

QString preparing();     // "Preparing...": label and grid state before a job
// "Converting - " and the source's file name as shownName gives it.
QString converting(const QString &name);
QString opening(const QString &name); // " - Opening NAME"
QString startConvert();  // " - Start convert..."
QString startCopy();     // " - Start copy...": a stream copy (no converting)
// " - Copying from 2.000 s to 4.000 s" (end < 0: "to the end"): the part of
// the source a stream copy takes, cut at key frames.
QString copyingRange(double start, double end);
// A time of a stream copy's cut as it is shown: "2.000 s".
QString cutTime(double seconds);
QString success();       // " - Success.": a job that ended well
QString done();          // " - Done.": a run that ended without error or abort
QString aborted();       // "Aborted": the log line of Abort and the label after it
QString ready();         // "Ready": the label after a run
// Why an item was skipped: its output existed and was kept.
QString outputExists();

} // namespace RunTexts

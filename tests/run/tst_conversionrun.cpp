/*
 * Tests ConversionRun, which converts a list of items one after another through an engine and
 * reports to a view. Each test builds fresh fakes in init(): a scripted engine, a recording view,
 * an item list, scripted dialogs and a recording power inhibitor. Only the engine, the items and
 * the view are handed to the run, yet the tests still read the dialogs' questions and the
 * inhibitor's count. A test fills the list, calls start(), and then plays the engine's side by
 * hand with emitProgress, emitError and finish. Each of these calls is followed at once by checks
 * on the view's texts, the log and run->results(). Dialog answers must be queued in dlg->answers
 * before the step that asks.
 */
#include "base/ProductProfile.h"
#include "base/TextFiles.h"
#include "run/ConversionRun.h"
#include "support/ChoicePositions.h"
#include "support/RecordingPower.h"
#include "support/RecordingRunView.h"
#include "support/RunItems.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedEngine.h"
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <sys/stat.h>

// Every fake is created anew for each test function and deleted in cleanup, so no state such as
// answers, jobs or log lines carries over from one test to the next.
class TestConversionRun : public QObject
{
    Q_OBJECT

    TestEnvironment *env = nullptr;
    ScriptedDialogs *dlg = nullptr;
    RecordingPower *pow = nullptr;
    ScriptedEngine *engine = nullptr;
    RecordingRunView *view = nullptr;
    RunItemList *items = nullptr;
    ConversionRun *run = nullptr;

    // The trailing slash lets the tests append output names directly, e.g. dest() + "clip1.mp4".
    QString dest() const { return env->path(QStringLiteral("out/")); }

    // Sources are numbered from 1, so addItems(2) gives src/clip1.avi and src/clip2.avi, and their
    // outputs under the default template are clip1.mp4 and clip2.mp4.
    void addItems(int count)
    {
        for (int i = 1; i <= count; ++i)
            items->items << WholeFileItem(env->path(QStringLiteral("src/clip%1.avi").arg(i)));
    }
    // The settings are, in order: the output folder, the name template, the format label, and a
    // callback that configures the engine. oneItemConverts checks that the callback's OutputFormat
    // reaches the engine.
    void start(const QString &nameTemplate = QStringLiteral("[file_name].[convert_extension]"))
    {
        run->Start({dest(), nameTemplate, QStringLiteral("MP4 - MPEG4 Container"),
                    [](MediaEngine &e) { e.OutputFormat = Choice::format("MP4"); }});
    }
private slots:
    void init()
    {
        env = new TestEnvironment;
        dlg = new ScriptedDialogs;
        pow = new RecordingPower;
        engine = new ScriptedEngine;
        view = new RecordingRunView;
        items = new RunItemList;
        // The run keeps references to the engine, the items and the view, so these must outlive
        // it; this is why cleanup deletes the run first.
        run = new ConversionRun(*engine, *items, *view);
        // Output folders must already exist; overwrite tests touch files in it and
        // destinationRemovedDuringTheRun deletes it.
        QDir().mkpath(dest());
    }
    void cleanup()
    {
        // Deletion runs in the reverse order of creation, so the run goes before everything it
        // refers to.
        delete run;
        delete items;
        delete view;
        delete engine;
        delete pow;
        delete dlg;
        delete env;
    }

    void oneItemConverts()
    {
        addItems(1);
        // After start() the title placeholders are filled per item: [file_name] becomes clip1 and
        // [123] becomes 1 for the first item, as the check of TagTitle shows.
        items->items[0].tagTitle = QStringLiteral("[file_name] #[123]");
        start();
        QVERIFY(run->isRunning());
        QVERIFY(!run->runError());
        // The three button flags read {false, true, false} while a run is going and {true, false,
        // true} once it has ended.
        QCOMPARE(view->buttonsState, QList<bool>({false, true, false}));
        // One power inhibit is held for the length of the run and is released when it ends.
        QCOMPARE(pow->inhibitsHeld, 1);
        QCOMPARE(engine->OutputFormat, Choice::format("MP4"));
        QCOMPARE(engine->jobs.size(), 1);
        QCOMPARE(engine->jobs[0].value(QStringLiteral("OutputFile")).toString(), dest() + QStringLiteral("clip1.mp4"));
        QCOMPARE(engine->jobs[0].value(QStringLiteral("InputFile")).toString(), items->items[0].sourcePath);
        QVERIFY(engine->jobs[0].value(QStringLiteral("TagsEnabled")).toBool());
        QCOMPARE(engine->jobs[0].value(QStringLiteral("TagTitle")).toString(), QStringLiteral("clip1 #1"));
        // A whole-file item sends -1 for RangeStart, and rangeAndSizeLimit shows the same for
        // RangeDuration and SizeLimit.
        QCOMPARE(engine->jobs[0].value(QStringLiteral("RangeStart")).toLongLong(), -1LL);
        QCOMPARE(view->currents.last(), QStringLiteral("Converting - clip1.avi"));

        // Only the latest progress report is shown: the FPS of 31 from the first report is
        // replaced by 25, and the item text reads 100 % after the last report.
        engine->emitProgress(10, 10, 31);
        engine->emitProgress(50, 50, 25);
        engine->emitProgress(100, 100, 25);
        QCOMPARE(view->fps, QStringLiteral("FPS:25"));
        QCOMPARE(view->itemText, QStringLiteral("100 %"));
        QCOMPARE(view->lastState(1), QStringLiteral("100%"));
        engine->finish();

        // A successful single-item run logs exactly these four lines, with " - Done." closing the
        // run.
        QCOMPARE(view->log, QStringList({QStringLiteral(" - Opening clip1.avi"), QStringLiteral(" - Start convert..."),
                                         QStringLiteral(" - Success."), QStringLiteral(" - Done.")}));
        QCOMPARE(view->lastState(1), QStringLiteral("Done."));
        QCOMPARE(view->runValue(), 100);
        QCOMPARE(view->runMax, 100);
        QCOMPARE(view->runText(), QStringLiteral("100 %"));
        // The window caption keeps the "(100 %) " prefix of the last progress, while the main
        // caption text goes back to the bare application title.
        QCOMPARE(view->caption, QStringLiteral("(100 %) ") + ApplicationTitle());
        QCOMPARE(view->mainCaptionText, ApplicationTitle());
        QCOMPARE(view->currents.last(), QStringLiteral("Ready"));
        QCOMPARE(view->timeLeft, QStringLiteral("Time Left: 0:00:00"));
        QCOMPARE(view->buttonsState, QList<bool>({true, false, true}));
        // The view records one entry per run end: 0 when the run completed, and 1 when it was
        // aborted, as the abort tests show.
        QCOMPARE(view->ended, QList<int>({0}));
        QCOMPARE(pow->inhibitsHeld, 0);
        QVERIFY(!run->isRunning());
        QCOMPARE(run->results()[0].outcome, RunOutcome::Done);
        QVERIFY(dlg->asked.isEmpty());
    }

    void twoItemsShowTheRunShare()
    {
        addItems(2);
        start();
        QCOMPARE(view->total(), QStringLiteral("Total (1/2)"));
        // A report of zero progress changes nothing: the item still shows "Preparing...".
        engine->emitProgress(0, 0, 25); // ignored
        QCOMPARE(view->lastState(1), QStringLiteral("Preparing..."));
        // The run bar counts 100 per item, so its maximum is 200 for two items. Half of the first
        // item is 50/200, shown as 25 %; half of the second item is 100 + 50 = 150, shown as 75 %.
        engine->emitProgress(50, 50, 25);
        QCOMPARE(view->runValue(), 50);
        QCOMPARE(view->runMax, 200);
        QCOMPARE(view->runText(), QStringLiteral("25 %"));
        QCOMPARE(view->mainCaptionText, QStringLiteral("(25 %) ") + ApplicationTitle());
        engine->finish();
        QCOMPARE(view->total(), QStringLiteral("Total (2/2)"));
        engine->emitProgress(50, 50, 25);
        QCOMPARE(view->runValue(), 150);
        QCOMPARE(view->runText(), QStringLiteral("75 %"));
        engine->finish();
        QCOMPARE(engine->jobs.size(), 2);
        QCOMPARE(view->log.count(QStringLiteral(" - Success.")), 2);
    }

    void overwriteQuestion_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("yes") << int(MsgAnswer::Yes);
        QTest::newRow("no") << int(MsgAnswer::No);
        QTest::newRow("cancel") << int(MsgAnswer::Cancel);
    }
    // An output file already exists for the first item only, so exactly one overwrite question is
    // asked, before any job starts.
    void overwriteQuestion()
    {
        QFETCH(int, answer);
        addItems(2);
        QVERIFY(TestFiles::touch(dest() + QStringLiteral("clip1.mp4")));
        dlg->answers << MsgAnswer(answer);
        start();
        QCOMPARE(dlg->asked.size(), 1);
        QCOMPARE(dlg->asked[0].text, OverwriteQuestionText(dest() + QStringLiteral("clip1.mp4")));
        // Cancel aborts the whole run at the question: no job is created, the item shows
        // "Aborted.", the second row gets no state, and nothing is logged.
        if (answer == int(MsgAnswer::Cancel)) {
            QVERIFY(engine->jobs.isEmpty());
            QCOMPARE(view->lastState(1), QStringLiteral("Aborted."));
            QCOMPARE(view->lastState(2), QString());
            QCOMPARE(view->currents.last(), QStringLiteral("Aborted"));
            QCOMPARE(view->ended, QList<int>({1}));
            QVERIFY(view->log.isEmpty());
            return;
        }
        // No skips only clip1. The run then moves straight on to clip2, whose job is the first and
        // only one.
        if (answer == int(MsgAnswer::No)) {
            QCOMPARE(view->lastState(1), QStringLiteral("Done."));
            QCOMPARE(run->results()[0].outcome, RunOutcome::Skipped);
            QCOMPARE(engine->jobs.size(), 1);
            QCOMPARE(engine->jobs[0].value(QStringLiteral("OutputFile")).toString(), dest() + QStringLiteral("clip2.mp4"));
            QCOMPARE(view->log,
                     QStringList({QStringLiteral(" - Opening clip2.avi"), QStringLiteral(" - Start convert...")}));
        } else {
            QCOMPARE(engine->jobs[0].value(QStringLiteral("OutputFile")).toString(), dest() + QStringLiteral("clip1.mp4"));
            // The job replaces the file the user agreed to replace.
            QVERIFY(engine->jobs[0].value(QStringLiteral("ReplaceOutput")).toBool());
        }
        // Under Yes two jobs were made, one for clip1 and one for clip2, so two finishes end the
        // run; under No one finish is enough.
        engine->finish();
        if (answer == int(MsgAnswer::Yes))
            engine->finish();
        // clip2.mp4's name was free: a file appearing there is not replaced.
        QVERIFY(!engine->jobs.last().value(QStringLiteral("ReplaceOutput")).toBool());
        QCOMPARE(view->ended, QList<int>({0}));
    }

    // A file appeared at the output's name while the job ran and the job
    // kept it: the item is skipped (no error, no success), the run goes on.
    void outputNameTakenDuringTheJobSkipsTheItem()
    {
        addItems(2);
        start();
        // No question was asked, so the job was started without permission to replace a file.
        QVERIFY(!engine->ReplaceOutput);
        engine->emitProgress(50, 1, 25);
        // The job ends reporting that its output name was taken. The item counts as Skipped with
        // that reason, not as Failed, and the next item starts.
        engine->finishWithNameTaken();
        const QString kept = dest() + QStringLiteral("clip1.mp4");
        QCOMPARE(run->results()[0].outcome, RunOutcome::Skipped);
        QCOMPARE(run->results()[0].outputPath, kept);
        QCOMPARE(run->results()[0].reason, QStringLiteral("The output file exists."));
        QCOMPARE(view->lastState(1), QStringLiteral("Done."));
        QVERIFY(!run->runError());
        QVERIFY(!view->errorLink);
        engine->finish();
        QCOMPARE(run->results()[1].outcome, RunOutcome::Done);
        QCOMPARE(view->log, QStringList({QStringLiteral(" - Opening clip1.avi"), QStringLiteral(" - Start convert..."),
                                         QStringLiteral(" - The output file exists. It appeared at ") + kept
                                             + QStringLiteral(" during the conversion and was kept."),
                                         QStringLiteral(" - Opening clip2.avi"), QStringLiteral(" - Start convert..."),
                                         QStringLiteral(" - Success."), QStringLiteral(" - Done.")}));
        QCOMPARE(view->ended, QList<int>({0}));
        QVERIFY(dlg->asked.isEmpty());
    }

    void sameNameAsksAgain()
    {
        addItems(2);
        // Both items now yield clip1.mp4 as their output, so the second one collides with the file
        // the first job wrote.
        items->items[1].displayName = items->items[0].displayName;
        start();
        // OutputFile is the running job's target; touching it makes that name taken before the
        // second item is checked, which brings the question.
        QVERIFY(TestFiles::touch(engine->OutputFile)); // the first job wrote its file
        dlg->answers << MsgAnswer::Yes;
        engine->finish();
        QCOMPARE(dlg->asked.size(), 1);
        QCOMPARE(engine->jobs[1].value(QStringLiteral("OutputFile")).toString(),
                 engine->jobs[0].value(QStringLiteral("OutputFile")).toString());
    }

    void ignoredErrors_data()
    {
        QTest::addColumn<long>("code");
        QTest::addColumn<QString>("text");
        // Two kinds of error are ignored entirely: code 6 with any text, and code 3 whose text
        // carries "Audio encoding failed".
        QTest::newRow("code 6") << 6L << "Error: anything\r\n";
        QTest::newRow("audio encoding") << 3L << "x: Audio encoding failed\r\n";
    }
    void ignoredErrors()
    {
        QFETCH(long, code);
        QFETCH(QString, text);
        addItems(1);
        start();
        const QStringList logBefore = view->log;
        // An ignored error leaves no trace. The log is unchanged, no run error is set, no dialog
        // is shown and no last_error.txt is written, and the item still ends Done.
        engine->emitError(code, text);
        QCOMPARE(view->log, logBefore);
        QVERIFY(!run->runError());
        QVERIFY(dlg->asked.isEmpty());
        QVERIFY(!QFile::exists(env->home() + QStringLiteral("/last_error.txt")));
        engine->finish();
        QCOMPARE(view->lastState(1), QStringLiteral("Done."));
    }

    void errorsLoggedShownOnce()
    {
        addItems(2);
        start();
        // The text is split at its first line feed. The hint after it never reaches the label, the
        // log or the dialog.
        engine->emitError(12, QStringLiteral("Error opening codec\r\nlibx264 refused the size"));
        // The label takes the first line without its carriage return. The log and the dialog take
        // it with the leading word "Error" removed and the carriage return kept, each followed by
        // the code in brackets.
        QCOMPARE(view->lastState(1), QStringLiteral("Conversion Error (12)"));
        QCOMPARE(view->currents.last(), QStringLiteral("Error opening codec (12)")); // the reason, not the hint
        QCOMPARE(view->log.last(), QStringLiteral(" opening codec\r (12)"));
        QVERIFY(run->runError());
        // The first error of a run brings one Information dialog. Its text ends in 17 spaces.
        QCOMPARE(dlg->asked.size(), 1);
        QCOMPARE(dlg->asked[0].text, QStringLiteral("Erorr: opening codec\r (12)\n\nFormat is not supported!\n\n"
                                                    "Try to set a different Codec, FPS, Rate or the format himself.")
                                         + QString(17, QLatin1Char(' ')));
        QCOMPARE(dlg->asked[0].icon, MsgIcon::Information);
        // finish(false) reports a failed job. Its state and label keep the error already shown,
        // and the result keeps the engine's whole text as the reason.
        engine->finish(false);
        // A failed item keeps its error in the grid, and its reason on the
        // label: no generic text takes its place.
        QCOMPARE(view->lastState(1), QStringLiteral("Conversion Error (12)"));
        QVERIFY(!view->log.contains(
            QStringLiteral("Cannot convert to selected format. Change the codec/rate/resolution etc..")));
        QVERIFY(!view->currents.contains(
            QStringLiteral("Cannot convert to selected format. Change the codec/rate/resolution etc..")));
        QCOMPARE(run->results()[0].reason, QStringLiteral("Error opening codec\r\nlibx264 refused the size"));
        QVERIFY(view->errorLink);

        // A text of one line is all reason.
        engine->emitError(7, QStringLiteral("single line"));
        QCOMPARE(view->log.last(), QStringLiteral("single line (7)"));
        QCOMPARE(dlg->asked.size(), 1);
        QCOMPARE(*TextFiles::readText(env->home() + QStringLiteral("/last_error.txt")), QStringLiteral("single line"));
        // This finish reports success, but the item still ends Failed because an error was
        // reported for it; neither Success nor Done is logged.
        engine->finish();
        QVERIFY(!view->log.contains(QStringLiteral(" - Success.")));
        QVERIFY(!view->log.contains(QStringLiteral(" - Done.")));
        QCOMPARE(view->ended, QList<int>({0}));
        QCOMPARE(run->results()[0].outcome, RunOutcome::Failed);
        QCOMPARE(run->results()[1].outcome, RunOutcome::Failed);
    }

    void failedJobWithoutError()
    {
        addItems(1);
        start();
        // A job that fails without any error event gets the generic line. mid(2) skips the Opening
        // and Start lines, so this line is the only one after them.
        engine->finish(false);
        QVERIFY(run->runError());
        QVERIFY(view->errorLink);
        QCOMPARE(view->lastState(1), QStringLiteral("Failed."));
        QCOMPARE(view->log.mid(2),
                 QStringList({QStringLiteral("Cannot convert to selected format. Change the codec/rate/resolution etc..")}));
        QCOMPARE(view->ended, QList<int>({0}));
    }

    void longNameIsShortened()
    {
        // The name is 56 + 4 = 60 characters. The label keeps its first 50 and appends "...".
        const QString name = QString(56, QLatin1Char('n')) + QStringLiteral(".avi");
        QCOMPARE(name.size(), 60);
        items->items << WholeFileItem(env->path(QStringLiteral("src/") + name));
        start();
        QCOMPARE(view->currents.last(), QStringLiteral("Converting - ") + name.left(50) + QStringLiteral("..."));
    }

    void timeLeft()
    {
        addItems(1);
        engine->InfoDurationSeconds = 100;
        start();
        // A tick before any progress has no position to estimate from, so it shows zero.
        run->TimerTick();
        QCOMPARE(view->timeLeft, QStringLiteral("Time Left: 0:00:00")); // no position yet
        engine->emitProgress(20, 20, 25);
        // With InfoDurationSeconds at 100, 20 % was done after 10 s elapsed. At that rate the
        // whole takes 50 s, which leaves the 40 s shown.
        for (int i = 0; i < 8; ++i)
            run->TimerTick();
        QCOMPARE(run->lElapsedSec, 10L);
        QCOMPARE(view->timeLeft, QStringLiteral("Time Left: 0:00:40"));
    }

    void rangeAndSizeLimit_data()
    {
        QTest::addColumn<QString>("all");
        QTest::addColumn<QString>("startText");
        QTest::addColumn<QString>("lengthText");
        QTest::addColumn<QString>("sizeText");
        QTest::addColumn<long>("start");
        QTest::addColumn<long>("length");
        QTest::addColumn<long>("size");
        // A rangeAll of "1" converts the whole file: all texts are ignored and every value is -1.
        // With "0", an empty text gives -1, except in the last row.
        QTest::newRow("whole file") << "1" << "5" << "6" << "7" << -1L << -1L << -1L;
        QTest::newRow("time range") << "0" << "12" << "30" << "" << 12L << 30L << -1L;
        // Fractions round half to even, so 12.5 becomes 12 and 7.5 becomes 8. A leading space and
        // a trailing " s" are accepted.
        QTest::newRow("halves to even") << "0" << "12.5" << " 7.5 s" << "" << 12L << 8L << -1L;
        QTest::newRow("size limit") << "0" << "" << "" << "3" << -1L << -1L << 3L;
        // Text that is not a number gives 0, not -1. In this row the empty length also comes out
        // 0.
        QTest::newRow("not a number") << "0" << "abc" << "" << "x" << 0L << 0L << 0L;
    }
    void rangeAndSizeLimit()
    {
        QFETCH(QString, all);
        QFETCH(QString, startText);
        QFETCH(QString, lengthText);
        QFETCH(QString, sizeText);
        QFETCH(long, start);
        QFETCH(long, length);
        QFETCH(long, size);
        addItems(2);
        RunItem &item = items->items[0];
        item.rangeAll = all;
        item.rangeStart = startText;
        item.rangeLength = lengthText;
        item.sizeLimit = sizeText;
        this->start();
        QCOMPARE(engine->jobs[0].value(QStringLiteral("RangeStart")).toLongLong(), qlonglong(start));
        QCOMPARE(engine->jobs[0].value(QStringLiteral("RangeDuration")).toLongLong(), qlonglong(length));
        QCOMPARE(engine->jobs[0].value(QStringLiteral("SizeLimit")).toLongLong(), qlonglong(size));
        // The next item converts whole: nothing of this range is left behind.
        engine->finish();
        QCOMPARE(engine->jobs[1].value(QStringLiteral("RangeStart")).toLongLong(), -1LL);
        QCOMPARE(engine->jobs[1].value(QStringLiteral("RangeDuration")).toLongLong(), -1LL);
        QCOMPARE(engine->jobs[1].value(QStringLiteral("SizeLimit")).toLongLong(), -1LL);
    }

    void openFailureHaltsUntilAbort()
    {
        addItems(2);
        // A nonzero openResult makes opening the source fail.
        engine->openResult = 1;
        start();
        // The failure is shown as a message and logged. The run stays running with its buttons
        // unchanged and no job, and it waits there until Abort.
        QCOMPARE(dlg->messages(), QStringList({QStringLiteral("Error opening the source file.")}));
        QCOMPARE(view->log.last(), QStringLiteral("Error opening the source file."));
        QVERIFY(run->isRunning());
        QCOMPARE(view->buttonsState, QList<bool>({false, true, false}));
        QVERIFY(engine->jobs.isEmpty());

        dlg->answers << MsgAnswer::Yes;
        // Abort asks "Abort operation?" (padded with 33 spaces) with Yes and No. Yes ends the run
        // as aborted, 1 in ended, without any job being made.
        QVERIFY(run->Abort());
        QCOMPARE(dlg->asked.last().text, QStringLiteral("Abort operation?") + QString(33, QLatin1Char(' ')));
        QCOMPARE(dlg->asked.last().buttons, MsgButtons::YesNo);
        QVERIFY(!run->isRunning());
        QCOMPARE(view->lastState(1), QStringLiteral("Aborted."));
        QCOMPARE(view->buttonsState, QList<bool>({true, false, true}));
        QCOMPARE(view->ended, QList<int>({1}));
        QCOMPARE(engine->jobs.size(), 0);
    }

    void abortDuringJob()
    {
        addItems(2);
        start();
        engine->emitProgress(30, 30, 25);
        dlg->answers << MsgAnswer::No;
        // Answering No returns false and leaves the engine alone.
        QVERIFY(!run->Abort());
        QVERIFY(!engine->calls.contains(QStringLiteral("AbortConversion")));

        dlg->answers << MsgAnswer::Yes;
        // Yes asks the engine to stop. The buttons read {false, true, true} until the job really
        // ends, which QTRY waits for.
        QVERIFY(run->Abort());
        QVERIFY(engine->calls.contains(QStringLiteral("AbortConversion")));
        QCOMPARE(view->buttonsState, QList<bool>({false, true, true}));
        QTRY_VERIFY(!run->isRunning());
        QCOMPARE(view->lastState(1), QStringLiteral("Aborted."));
        QCOMPARE(view->lastState(2), QString());
        // An aborted run logs "Aborted" and neither Done nor the generic failure line, and its
        // caption loses the progress prefix.
        QVERIFY(view->log.contains(QStringLiteral("Aborted")));
        QVERIFY(!view->log.contains(QStringLiteral(" - Done.")));
        QVERIFY(!view->log.contains(
            QStringLiteral("Cannot convert to selected format. Change the codec/rate/resolution etc..")));
        QCOMPARE(view->currents.last(), QStringLiteral("Aborted"));
        QCOMPARE(view->mainCaptionText, ApplicationTitle());
        QCOMPARE(view->ended, QList<int>({1}));
        QCOMPARE(pow->inhibitsHeld, 0);
        QCOMPARE(engine->jobs.size(), 1);
    }

    void unsafeOutputsAreRefused_data()
    {
        QTest::addColumn<QString>("nameTemplate");
        QTest::addColumn<bool>("intoSourceFolder");
        QTest::newRow("empty name") << "[file_name]" << false;
        QTest::newRow("output is the source") << "[file_name].[source_extension]" << true;
    }
    void unsafeOutputsAreRefused()
    {
        QFETCH(QString, nameTemplate);
        QFETCH(bool, intoSourceFolder);
        // The source lies in the output folder itself, so "[file_name].[source_extension]" maps it
        // onto its own path.
        RunItem item = WholeFileItem(dest() + QStringLiteral("clip.avi"));
        if (!intoSourceFolder)
            item.displayName = QStringLiteral(".avi"); // no base name
        QVERIFY(TestFiles::touch(item.sourcePath));
        items->items << item << WholeFileItem(env->path(QStringLiteral("src/other.avi")));
        start(nameTemplate);
        // Both cases fail the item without asking anything and leave the source file in place. The
        // run then goes on to the second item, which gets the only job.
        QVERIFY(dlg->asked.isEmpty());
        QVERIFY(run->runError());
        QCOMPARE(view->lastState(1), QStringLiteral("Failed."));
        QCOMPARE(run->results()[0].outcome, RunOutcome::Failed);
        QCOMPARE(engine->jobs.size(), 1); // the next item goes on
        QCOMPARE(engine->jobs[0].value(QStringLiteral("InputFile")).toString(), items->items[1].sourcePath);
        QVERIFY(QFile::exists(item.sourcePath));
    }

    // Thousands of items that are not started in a row (outputs kept, or
    // sources that are folders) follow one another without using stack.
    void thousandsOfUnstartedItemsEndNormally_data()
    {
        QTest::addColumn<bool>("outputsExist");
        QTest::newRow("existing outputs skipped") << true;
        QTest::newRow("sources that are folders fail") << false;
    }
    void thousandsOfUnstartedItemsEndNormally()
    {
        QFETCH(bool, outputsExist);
        constexpr int kItems = 10000;
        const QString folderSource = env->path(QStringLiteral("a folder"));
        QVERIFY(QDir().mkpath(folderSource));
        for (int i = 1; i <= kItems; ++i) {
            const QString name = QStringLiteral("c%1.avi").arg(i);
            // Either each item has a source file whose output is touched in advance, or every item
            // points at the same folder.
            RunItem item = WholeFileItem(outputsExist ? env->path(QStringLiteral("src/") + name) : folderSource);
            item.displayName = name;
            items->items << item;
            if (outputsExist)
                QVERIFY(TestFiles::touch(dest() + QStringLiteral("c%1.mp4").arg(i)));
        }
        // Existing outputs are answered Skip through the view's overwrite setting, so no question
        // stops the loop.
        view->overwrite = OverwriteAnswer::Skip;
        start();
        // No item starts a job, so the whole run ends inside start(). The current-item counter
        // ends one past the last item, at 10001.
        QVERIFY(!run->isRunning());
        QCOMPARE(view->ended, QList<int>({0}));
        QVERIFY(engine->jobs.isEmpty());
        const auto expected = outputsExist ? RunOutcome::Skipped : RunOutcome::Failed;
        QCOMPARE(run->results().first().outcome, expected);
        QCOMPARE(run->results().last().outcome, expected);
        QCOMPARE(run->lCurrentItem, long(kItems + 1));
    }

    // A symbolic link at the output name is asked about like a file, whether
    // it leads somewhere or not, and on No nothing is written through it.
    void symbolicLinkAtTheOutputNameIsAsked_data()
    {
        QTest::addColumn<bool>("dangling");
        QTest::newRow("dangling link") << true;
        QTest::newRow("link to a file outside") << false;
    }
    void symbolicLinkAtTheOutputNameIsAsked()
    {
        QFETCH(bool, dangling);
        addItems(1);
        const QString target = env->path(QStringLiteral("elsewhere/keep.mp4"));
        QVERIFY(QDir().mkpath(env->path(QStringLiteral("elsewhere"))));
        if (!dangling) {
            QFile file(target);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("precious");
        }
        // The link takes the output's name. QFile::exists follows links and reports false for a
        // dangling one, yet the question must come either way.
        QVERIFY(QFile::link(target, dest() + QStringLiteral("clip1.mp4")));
        dlg->answers << MsgAnswer::No;
        start();
        QCOMPARE(dlg->asked.size(), 1);
        QCOMPARE(dlg->asked[0].text, OverwriteQuestionText(dest() + QStringLiteral("clip1.mp4")));
        QVERIFY(engine->jobs.isEmpty());
        QCOMPARE(run->results()[0].outcome, RunOutcome::Skipped);
        // Under No the link stays as it was, still pointing at the same target, and a target file
        // that existed is left untouched.
        QCOMPARE(QFileInfo(dest() + QStringLiteral("clip1.mp4")).symLinkTarget(), target);
        QCOMPARE(QFile::exists(target), !dangling);
    }

    // A destination folder removed during a run: the item whose job was
    // writing into it and the items after it fail with the reason; none is
    // reported converted.
    void destinationRemovedDuringTheRun()
    {
        addItems(2);
        start();
        QCOMPARE(engine->jobs.size(), 1);
        // The folder disappears while the first job is running. That job then reports success.
        QVERIFY(QDir(dest()).removeRecursively());
        engine->finish(true);
        QVERIFY(!run->isRunning());
        // No second job starts. Both items fail with a reason naming the folder, and the first
        // reason is shown on the label.
        QCOMPARE(engine->jobs.size(), 1);
        QVERIFY(!view->log.contains(QStringLiteral(" - Success.")));
        QVERIFY(!view->log.contains(QStringLiteral(" - Done.")));
        for (int row = 0; row < 2; ++row) {
            QCOMPARE(run->results()[row].outcome, RunOutcome::Failed);
            QVERIFY2(run->results()[row].reason.contains(dest()), qPrintable(run->results()[row].reason));
        }
        QVERIFY(view->currents.contains(run->results()[0].reason));
        QVERIFY(run->runError());
        QVERIFY(view->errorLink);
    }

    // A source that is no media file fails its own item with what it is; the
    // engine never opens it (a pipe would wait for ever) and the run goes on.
    void sourceThatIsNoFileFailsItsItem_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("said");
        QTest::newRow("folder") << "folder" << "is a folder, not a media file.";
        QTest::newRow("fifo") << "fifo" << "is a named pipe (FIFO), not a media file.";
        QTest::newRow("dangling link") << "link" << ", which does not exist, not a media file.";
        QTest::newRow("device") << "device" << "is a device, not a media file.";
    }
    void sourceThatIsNoFileFailsItsItem()
    {
        QFETCH(QString, kind);
        QFETCH(QString, said);
        QString source = env->path(QStringLiteral("odd source"));
        if (kind == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(source));
        else if (kind == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(QFile::encodeName(source).constData(), 0600), 0);
        else if (kind == QLatin1String("link"))
            QVERIFY(QFile::link(env->path(QStringLiteral("gone.avi")), source));
        else
            source = QStringLiteral("/dev/null"); // only its kind is read
        items->items << WholeFileItem(source) << WholeFileItem(env->path(QStringLiteral("src/next.avi")));
        start();
        // The engine records each call as text. No "OpenFile" with this source means the source
        // was never opened.
        QVERIFY(!engine->calls.contains(QStringLiteral("OpenFile ") + source));
        QCOMPARE(run->results()[0].outcome, RunOutcome::Failed);
        // Each reason ends with what the path turned out to be. The log line is " - " followed by
        // that reason.
        QVERIFY2(run->results()[0].reason.endsWith(said), qPrintable(run->results()[0].reason));
        QVERIFY(view->log.contains(QStringLiteral(" - ") + run->results()[0].reason));
        QCOMPARE(engine->jobs.size(), 1);
        QCOMPARE(engine->jobs[0].value(QStringLiteral("InputFile")).toString(), items->items[1].sourcePath);
    }

    // The engine's reason reaches the label, the log and the message box as
    // its first line, and the view gets the whole text.
    void errorReasonIsTheFirstLine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("logged");
        // With "\r\n" the log keeps the carriage return of the first line, while the label drops
        // it.
        QTest::newRow("reason and hint") << "Cannot write /srv/out/a.avi: read-only file system.\r\nChoose another folder."
                                         << "Cannot write /srv/out/a.avi: read-only file system. (5)"
                                         << "Cannot write /srv/out/a.avi: read-only file system.\r (5)";
        QTest::newRow("one line") << "The source has no sound to convert to MP3."
                                  << "The source has no sound to convert to MP3. (5)"
                                  << "The source has no sound to convert to MP3. (5)";
        // A bare line feed leaves no carriage return, so the label and the log read alike.
        QTest::newRow("bare line feed") << "No picture could be decoded from the source.\nCheck the file."
                                        << "No picture could be decoded from the source. (5)"
                                        << "No picture could be decoded from the source. (5)";
    }
    void errorReasonIsTheFirstLine()
    {
        QFETCH(QString, text);
        QFETCH(QString, label);
        QFETCH(QString, logged);
        addItems(1);
        start();
        engine->emitError(5, text);
        QCOMPARE(view->currents.last(), label);
        QCOMPARE(view->log.last(), logged);
        QCOMPARE(dlg->messages().size(), 1);
        // The dialog begins "Erorr:" directly followed by the logged line and a blank line.
        QVERIFY(dlg->messages()[0].startsWith(QStringLiteral("Erorr:") + logged + QStringLiteral("\n\n")));
        // The view receives one error entry per report, made of the item number, the code and the
        // engine's full text, each separated by a colon.
        QCOMPARE(view->errors, QStringList({QStringLiteral("1:5:") + text}));
        engine->finish(false);
        // After the run the label reads Ready again. Still, the error's label was shown during the
        // run, and the generic failure text never was.
        QCOMPARE(view->currents.last(), QStringLiteral("Ready"));
        QVERIFY(view->currents.contains(label));
        QVERIFY(!view->currents.contains(
            QStringLiteral("Cannot convert to selected format. Change the codec/rate/resolution etc..")));
        QCOMPARE(run->results()[0].reason, text);
    }

    // The engine's warnings of a finished job: one log line each, kept with
    // the item; a new job starts without the last one's.
    void jobWarningsAreLogged()
    {
        addItems(2);
        engine->JobWarnings = QStringList{QStringLiteral("left over")};
        start();
        // Starting a job clears warnings left on the engine, so an old job's warnings are never
        // kept with the new item.
        QVERIFY(engine->JobWarnings.isEmpty());
        const QStringList warnings{QStringLiteral("clip1.avi: damaged data skipped at 0:00:03."),
                                   QStringLiteral("clip1.avi: the source ended at 0:00:08 of 0:00:10.")};
        engine->JobWarnings = warnings;
        engine->finish(true);
        QCOMPARE(run->results()[0].outcome, RunOutcome::Done);
        QCOMPARE(run->results()[0].warnings, warnings);
        QVERIFY(view->log.contains(QStringLiteral(" - Warning: ") + warnings[0]));
        QVERIFY(view->log.contains(QStringLiteral(" - Warning: ") + warnings[1]));
        // The second job started as soon as the first one finished, which emptied the list again.
        QVERIFY(engine->JobWarnings.isEmpty()); // cleared when the next job started
        engine->finish(true);
        QVERIFY(run->results()[1].warnings.isEmpty());
        // The first item's warnings are logged once only, not again when the second job ends.
        QCOMPARE(view->log.count(QStringLiteral(" - Warning: ") + warnings[0]), 1);
    }

    // While "Abort operation?" is open, an item that finishes does not start
    // the next one; the answer decides. A run that ends meanwhile closes the
    // question.
    void abortQuestionHoldsTheNextItem_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("no: the run goes on") << int(MsgAnswer::No);
        QTest::newRow("yes: the run ends") << int(MsgAnswer::Yes);
    }
    void abortQuestionHoldsTheNextItem()
    {
        QFETCH(int, answer);
        addItems(2);
        QVERIFY(TestFiles::touch(dest() + QStringLiteral("clip2.mp4"))); // the next item would ask too
        start();
        qsizetype jobsWhileOpen = -1, questionsWhileOpen = -1;
        // whileOpen runs while the abort question is on screen. The job finishing there must
        // neither start item 2 nor ask about clip2.mp4.
        dlg->whileOpen = [&] {
            engine->finish(true);
            jobsWhileOpen = engine->jobs.size();
            questionsWhileOpen = dlg->asked.size();
        };
        // The second answer, Yes, is for the overwrite question that follows a No.
        dlg->answers << MsgAnswer(answer) << MsgAnswer::Yes;
        const bool aborted = run->Abort();
        QCOMPARE(jobsWhileOpen, 1);
        QCOMPARE(questionsWhileOpen, 1); // no overwrite question on top
        QCOMPARE(run->results()[0].outcome, RunOutcome::Done);
        if (answer == int(MsgAnswer::Yes)) {
            QVERIFY(aborted);
            QVERIFY(!run->isRunning());
            QCOMPARE(engine->jobs.size(), 1);
            QCOMPARE(view->ended, QList<int>({1}));
            // Under Yes the second item was never started and keeps its Pending outcome.
            QCOMPARE(run->results()[1].outcome, RunOutcome::Pending);
            return;
        }
        QVERIFY(!aborted);
        QCOMPARE(dlg->asked.size(), 2); // now the overwrite question, answered Yes
        QCOMPARE(engine->jobs.size(), 2);
        engine->finish(true);
        QCOMPARE(view->ended, QList<int>({0}));
    }
    void runThatEndsClosesTheAbortQuestion()
    {
        addItems(1);
        start();
        // The only job ends while the question is open, so the run ends and closes the question
        // itself.
        dlg->whileOpen = [&] { engine->finish(true); };
        dlg->answers << MsgAnswer::Yes; // never used: the question was closed
        // Abort returns false because the run was no longer there to abort; the run ended normally
        // with 0.
        QVERIFY(!run->Abort());
        QCOMPARE(dlg->closed, QStringList({QStringLiteral("Abort operation?") + QString(33, QLatin1Char(' '))}));
        QCOMPARE(view->ended, QList<int>({0}));
        QCOMPARE(run->results()[0].outcome, RunOutcome::Done);
        QVERIFY(view->log.contains(QStringLiteral(" - Done.")));
    }

    void emptyListEndsAtOnce()
    {
        // With no items the run ends inside start(), logging only " - Done.".
        start();
        QVERIFY(!run->isRunning());
        QCOMPARE(view->log, QStringList({QStringLiteral(" - Done.")}));
        QCOMPARE(view->ended, QList<int>({0}));
    }

    // A run that waits for items (a drop folder): with none it waits,
    // items added later are converted, a source that cannot be opened fails
    // its item without halting, and stopping it while it waits ends it.
    void waitingRunTakesItemsAddedLater()
    {
        ConversionRun::Settings settings{dest(),
                                         QStringLiteral("[file_name].[convert_extension]"),
                                         QStringLiteral("MP4 - MPEG4 Container"),
                                         {}};
        // waitForItems keeps the run going when the list runs out. failUnopenedSources fails an
        // item whose source cannot be opened instead of halting the run.
        settings.waitForItems = settings.failUnopenedSources = true;
        run->Start(settings);
        QVERIFY(run->isRunning());
        // With an empty list the run waits: no job is made and the label says so.
        QCOMPARE(view->currents.last(), QStringLiteral("Waiting for files..."));
        QVERIFY(engine->jobs.isEmpty());

        items->items << WholeFileItem(env->path(QStringLiteral("src/gone.avi")));
        engine->openResult = 1;
        engine->OpenError = QStringLiteral("gone.avi cannot be opened.");
        // ItemsAdded tells the run that the list has grown. The open failure fails this item with
        // the engine's OpenError, and the run keeps going.
        run->ItemsAdded();
        QVERIFY(run->isRunning());
        QCOMPARE(run->results().value(0).outcome, RunOutcome::Failed);
        QCOMPARE(run->results().value(0).reason, QStringLiteral("gone.avi cannot be opened."));

        engine->openResult = 0;
        RunItem nested = WholeFileItem(env->path(QStringLiteral("src/clip.avi")));
        // An item's own destinationFolder is used for its output in place of the run's, and the
        // missing folders a/b are made before the job.
        nested.destinationFolder = dest() + QStringLiteral("a/b/");
        items->items << nested;
        run->ItemsAdded();
        QCOMPARE(engine->jobs.size(), 1);
        QCOMPARE(engine->jobs[0].value(QStringLiteral("OutputFile")).toString(), dest() + QStringLiteral("a/b/clip.mp4"));
        QVERIFY(QFileInfo(dest() + QStringLiteral("a/b")).isDir()); // made for the job
        QCOMPARE(view->total(), QStringLiteral("Total (2/2)"));
        engine->finish();
        QVERIFY(run->isRunning());
        QCOMPARE(run->results().value(1).outcome, RunOutcome::Done);
        // A waiting run does not end when its items are done.
        QVERIFY(view->ended.isEmpty());

        // AbortNow ends the waiting run, recorded as aborted with 1. The results hold both items
        // added while it waited.
        run->AbortNow();
        QVERIFY(!run->isRunning());
        QCOMPARE(view->ended, QList<int>({1}));
        QCOMPARE(run->results().size(), 2);
    }
};

// QTEST_GUILESS_MAIN creates only a QCoreApplication, so no widget is ever created in these tests;
// the scripted dialogs and the recording view take the place of windows.
QTEST_GUILESS_MAIN(TestConversionRun)
#include "tst_conversionrun.moc"

#pragma once

#include "run/DefaultRunView.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// A run view for tests: records everything a run shows, in order, and
// answers the overwrite question from the test's answers (else through the
// dialogs service, as the windows do). Questions and messages go to the
// dialogs service (a ScriptedDialogs in tests).
class RecordingRunView : public DefaultRunView
{
public:
    QStringList log;
    QStringList states;   // "row:text", or "row:text%" for a percentage
    QStringList currents; // every current label
    QStringList totals;   // every total label
    QList<int> runValues; // every run bar value, with its text
    QStringList runTexts;
    int runMax = -1;
    QString itemText, fps, timeLeft, caption, mainCaptionText;
    bool errorLink = false;
    QList<bool> buttonsState{true, false, true}; // start, abort, exit
    QList<int> ended;     // per RunEnded event: 1 without end-of-job events (aborted), 0 with
    QList<RunEvent> events; // every run event, in order
    RunTally tally;       // the last RunEnded event's counts
    QStringList errors;   // "row:code:text"
    QStringList overwriteAsked;
    // Answers to the overwrite question, taken in order; then `overwrite`
    // for every further question; without both the dialogs service asks.
    QList<OverwriteAnswer> overwriteAnswers;
    std::optional<OverwriteAnswer> overwrite;
    int halts = 0;
    int waits = 0;
    int questionsClosed = 0;
    std::function<void(const QString &)> onLabel;          // after each current label
    std::function<void(int, const QString &)> onItemState; // after each item state

    QString current() const { return currents.value(currents.size() - 1); }
    QString total() const { return totals.value(totals.size() - 1); }
    int runValue() const { return runValues.value(runValues.size() - 1, -1); }
    QString runText() const { return runTexts.value(runTexts.size() - 1); }
    // The last state shown in the row ("Done.", "50%"), empty when none.
    QString lastState(int row) const;
    int endings() const { return int(ended.size()); }
    // The run events of one kind, in order.
    QList<RunEvent> eventsOf(RunEvent::Kind kind) const;
    bool lastEndAborted() const { return !ended.isEmpty() && ended.last() == 1; }

    void currentLabel(const QString &text) override;
    void totalLabel(const QString &text) override { totals << text; }
    void itemBar(int, const QString &text) override { itemText = text; }
    void runBar(int value, int maximum, const QString &text) override;
    void fpsText(const QString &text) override { fps = text; }
    void timeLeftText(const QString &text) override { timeLeft = text; }
    void windowCaption(const QString &text) override { caption = text; }
    void mainCaption(const QString &text) override { mainCaptionText = text; }
    void logLine(const QString &text) override { log << text; }
    void errorLinkVisible(bool visible) override { errorLink = visible; }
    void buttons(bool start, bool abort, bool exit) override { buttonsState = {start, abort, exit}; }
    void closeAbortQuestion() override;
    void itemState(int row, const QString &text, bool percent) override;
    OverwriteAnswer askOverwrite(const QString &path) override;
    void itemError(int row, long code, const QString &text) override;
    void runEvent(const RunEvent &event) override;
};

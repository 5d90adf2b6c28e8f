#pragma once

#include "run/RunView.h"

// A run view that shows nothing, asks "Abort operation?", the overwrite
// question and its messages through the dialogs service (owned by
// dialogParent(), none here) and closes an open "Abort operation?" there.
// The run windows and quorvane-convert derive from it and override what
// they show.
class DefaultRunView : public JobRunView
{
public:
    void currentLabel(const QString &) override {}
    void totalLabel(const QString &) override {}
    void itemBar(int, const QString &) override {}
    void runBar(int, int, const QString &) override {}
    void fpsText(const QString &) override {}
    void timeLeftText(const QString &) override {}
    void windowCaption(const QString &) override {}
    void mainCaption(const QString &) override {}
    void logLine(const QString &) override {}
    void errorLinkVisible(bool) override {}
    void buttons(bool, bool, bool) override {}

    QWidget *dialogParent() const override { return nullptr; }
    bool confirmAbort() override;
    void closeAbortQuestion() override;
    void showMessage(const QString &text) override;

    void itemState(int, const QString &, bool) override {}
    OverwriteAnswer askOverwrite(const QString &path) override;
    void itemError(int, long, const QString &) override {}
    void runEvent(const RunEvent &) override {}
};

#pragma once

#include "run/RunView.h"

// A run view that hands every call on to another view (a run inside a run:
// the burner's conversion stage reports to the burner's view). A class
// derived from it overrides only what it treats differently.
//
// It derives from the all-pure JobRunView, not from DefaultRunView: a view
// method added to RunView or JobRunView leaves this class abstract, and the
// build fails where a forwarder is made, until it is forwarded here.
class ForwardingRunView : public JobRunView
{
public:
    explicit ForwardingRunView(JobRunView &target)
        : m_target(target)
    {
    }

    void currentLabel(const QString &text) override { m_target.currentLabel(text); }
    void totalLabel(const QString &text) override { m_target.totalLabel(text); }
    void itemBar(int value, const QString &text) override { m_target.itemBar(value, text); }
    void runBar(int value, int maximum, const QString &text) override { m_target.runBar(value, maximum, text); }
    void fpsText(const QString &text) override { m_target.fpsText(text); }
    void timeLeftText(const QString &text) override { m_target.timeLeftText(text); }
    void windowCaption(const QString &text) override { m_target.windowCaption(text); }
    void mainCaption(const QString &text) override { m_target.mainCaption(text); }
    void logLine(const QString &text) override { m_target.logLine(text); }
    void errorLinkVisible(bool visible) override { m_target.errorLinkVisible(visible); }
    void buttons(bool start, bool abort, bool exit) override { m_target.buttons(start, abort, exit); }

    QWidget *dialogParent() const override { return m_target.dialogParent(); }
    bool confirmAbort() override { return m_target.confirmAbort(); }
    void closeAbortQuestion() override { m_target.closeAbortQuestion(); }
    void showMessage(const QString &text) override { m_target.showMessage(text); }

    void itemState(int row, const QString &text, bool percent) override { m_target.itemState(row, text, percent); }
    OverwriteAnswer askOverwrite(const QString &path) override { return m_target.askOverwrite(path); }
    void itemError(int row, long code, const QString &text) override { m_target.itemError(row, code, text); }
    void runEvent(const RunEvent &event) override { m_target.runEvent(event); }

protected:
    JobRunView &target() const { return m_target; }

private:
    JobRunView &m_target;
};

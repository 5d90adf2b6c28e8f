#pragma once

#include "cli/TerminalProgress.h"

#include <QString>

// The progress of a run of one job at a time, as the converter window
// shows it on one line:
//   "Total (2/8) 19 % [######--------------] 31 %  Time Left: 0:00:12  FPS:48  Converting - clip.avi"
// (the item's row of all, the run's share done, the item's bar and share,
// the item's time left, its frames per second and what it is doing: the
// row's doing() of RunRows), or, when the output is no terminal, a line
// every tenth of an item:
//   "Total (2/8) clip.avi: 30 % (run 19 %) Time Left: 0:00:12"
class OneJobProgress : public TerminalProgress
{
public:
    using TerminalProgress::TerminalProgress;

    void on(const RunEvent &event) override;

protected:
    QString line() const override;

private:
    void itemStarted(int row);
    void itemProgress(int row, int percent, long fps, long etaSeconds);
    void itemEnded();
    QString totalText() const;
    QString runText() const;
    void printPlainLine();

    int m_row = 0;
    int m_percent = 0;
    int m_lastPlainStep = -1;
    QString m_current;
    QString m_timeLeft;
    QString m_fps;
};

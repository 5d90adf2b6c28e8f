#pragma once

#include "cli/TerminalProgress.h"

#include <QHash>
#include <QMap>
#include <QString>

// The progress of a run of several jobs at once on one line: the items
// ended of all, the run's share done, and each running item by its index:
//   "Total 2/8 done 31 % | [3] clip3.avi 45 % | [4] clip4.mp4 12 %"
// or, when the output is no terminal, a line every tenth of each item:
//   "[3] clip3.avi: 40 % (Total 2/8 done 31 %)"
class SeveralJobsProgress : public TerminalProgress
{
public:
    using TerminalProgress::TerminalProgress;

    void on(const RunEvent &event) override;

protected:
    QString line() const override;

private:
    void itemStarted(int row);
    void itemProgress(int row, int percent);
    void itemEnded(int row);
    QString totalText() const;
    void printPlainLine(int row, int percent);

    QMap<int, int> m_runningPercent; // the running rows and their share done
    QHash<int, int> m_plainSteps;    // per row: the last plain line's tenth
    int m_endedCount = 0;
};

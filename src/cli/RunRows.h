#pragma once

#include "run/RunItem.h"

#include <QList>
#include <QString>

// The rows of a run as the progress outputs name them: each row's source
// file, its index (its number in the list or among the files given, counted
// before --shard picked this task's items) and what its job is doing.
//
// A conversion's rows are its items, read afresh at every use (a drop
// folder's grow); a row without a number of its own is its own index.
class RunRows
{
public:
    RunRows(const RunItemSource &items, const QList<long> &indexes)
        : m_items(&items)
        , m_indexes(indexes)
    {
    }
    virtual ~RunRows() = default;

    virtual int count() const { return m_items ? m_items->itemCount() : 0; }
    virtual QString source(int row) const { return m_items ? m_items->runItem(row).sourcePath : QString(); }
    virtual long index(int row) const { return m_indexes.value(row - 1, row); }
    // What the progress line says the row's job does ("Converting - a.avi").
    virtual QString doing(int row) const;

protected:
    RunRows() = default;

private:
    const RunItemSource *m_items = nullptr;
    QList<long> m_indexes;
};

// The rows of a join or a split: its jobs in order (the bridging of each
// item and the final conversion; the parts), each its own index.
class JobRows : public RunRows
{
public:
    struct Job
    {
        QString source;
        QString doing;
    };

    explicit JobRows(QList<Job> jobs)
        : m_jobs(std::move(jobs))
    {
    }

    int count() const override { return int(m_jobs.size()); }
    QString source(int row) const override { return m_jobs.value(row - 1).source; }
    long index(int row) const override { return row; }
    QString doing(int row) const override { return m_jobs.value(row - 1).doing; }

private:
    QList<Job> m_jobs;
};

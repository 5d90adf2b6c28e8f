#pragma once

#include "run/ConversionRun.h"

#include <QList>

// The run's items as the progress outputs name them: each row's source
// file and its number in the list or among the files given (its index,
// counted before --shard picked this task's items). A row without a
// number of its own (a drop folder's) is its own index.
class RunRows
{
public:
    RunRows(const RunItemSource &items, const QList<long> &indexes)
        : m_items(items)
        , m_indexes(indexes)
    {
    }

    int count() const { return m_items.itemCount(); }
    QString source(int row) const { return m_items.runItem(row).sourcePath; }
    long index(int row) const { return m_indexes.value(row - 1, row); }

private:
    const RunItemSource &m_items;
    const QList<long> &m_indexes;
};

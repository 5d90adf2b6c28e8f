#pragma once

#include "run/ConversionRun.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class MediaEngine;

// A conversion run that converts several items at once. Each of up to
// `jobs` slots has its own engine and converts one item at a time as a
// one-item ConversionRun, so every item gets the sequential run's naming,
// staged output, error handling and log. Items start in list order; a slot
// that frees takes the next one. Driven from the event loop: an item's end
// is handled by a queued call, never by recursion into the next start.
// It follows its one-item runs by their events (RunEvent: progress, halt,
// end) alone and announces them with its own rows on its runEvent signal;
// their display calls other than log lines, errors and messages are not
// used.
//
// An item carries its own source and (optionally) its own destination
// folder (RunItem::destinationFolder, made when missing before its job);
// names and tags count with RunItem::number when set, else with the row.
class ParallelConversionRun : public QObject
{
    Q_OBJECT

public:
    // What the items' runs show, with the item's row (from 1 in the item
    // source): between the row's ItemStarted and ItemEnded events.
    class View
    {
    public:
        virtual ~View() = default;
        virtual void onItemLog(int row, const QString &text) = 0;
        virtual void onItemError(int row, long code, const QString &text) = 0;
        // A message box of the item's run (the engine error's box).
        virtual void onItemMessage(int row, const QString &text) = 0;
    };
    // What to do with an output name that is taken (the item's row, the path).
    using OverwriteRule = std::function<OverwriteAnswer(int row, const QString &path)>;

    ParallelConversionRun(const RunItemSource &items, int jobs, View &view, QObject *parent = nullptr);
    ~ParallelConversionRun() override;

    // Starts the run; the destination folders must have been checked.
    void Start(const ConversionRun::Settings &settings, OverwriteRule overwrite);
    // Aborts every running job (their partial outputs are removed) and
    // starts no further item.
    void AbortNow();
    bool isRunning() const { return m_running; }
    // Items were appended to the source (ConversionRun::Settings::
    // waitForItems: the run then waits for them until it is aborted).
    void ItemsAdded();

    const QList<RunItemResult> &results() const { return m_results; }
    // A row whose source could not be opened: it failed, and no item was
    // started after it (as the sequential run halts there).
    bool halted(int row) const { return m_halted.contains(row); }
    // The rows being converted now, in the order they started.
    QList<int> runningRows() const;

    // Threads for the job of the item at row (MediaEngine::JobThreads):
    // the cores shared among the jobs running beside it; 0 with one slot.
    static int JobThreads(int row, int itemCount, int slotCount, int cores);

signals:
    // The items' events with their rows in the item source (an ItemEnded
    // result is also in results()), and RunEnded once at the end. The halt
    // of an item's run is not passed on: the item ends as failed and no
    // further item starts.
    void runEvent(const RunEvent &event);

private:
    struct Slot;
    class SlotView;

    void Fill();
    bool StartItem(Slot &slot, int row);
    bool RefuseRepeatedOutput(int row, const QString &outputPath);
    bool SourceBusy(int row) const;
    void WatchSlotRun(Slot &slot);
    void SlotEvent(Slot &slot, const RunEvent &event);
    void ItemEnded(Slot *slot);
    void EndRun();

    const RunItemSource &m_items;
    View &m_view;
    int m_jobs = 1;
    ConversionRun::Settings m_settings;
    OverwriteRule m_overwrite;
    std::vector<std::unique_ptr<Slot>> m_slots;
    QList<RunItemResult> m_results;
    QList<int> m_halted;
    int m_next = 1; // the next row to start
    bool m_running = false;
    bool m_aborted = false;
    bool m_stopStarting = false; // a source could not be opened
    bool m_waitForItems = false; // a drop folder's run: ends only when aborted
};

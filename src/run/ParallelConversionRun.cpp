#include "run/ParallelConversionRun.h"

#include "base/DestinationFolder.h"
#include "engine/MediaEngine.h"
#include "run/DefaultRunView.h"
#include "run/RunTexts.h"

#include <QPointer>
#include <QThread>
#include <QTimer>

#include <algorithm>

// One slot: its engine, the item it converts and that item's run.
struct ParallelConversionRun::Slot
{
    MediaEngine *engine = nullptr;
    RunItemList item; // the one item of the current run
    ConversionRun *run = nullptr;
    std::unique_ptr<SlotView> view;
    int row = 0;
    RunItemResult result; // from the run's itemEnded
    bool halted = false; // the source could not be opened
    // A watched file changed since its conversion: its new output replaces
    // the one this run made from the older content.
    bool replacesOwn = false;
    // The run's own lines after its item (its end, an abort from here) are
    // the owner's to say.
    bool muted = false;
};

// Hands a slot's one-item run's log lines, errors, messages and questions
// on with the item's row; every other display call is dropped.
class ParallelConversionRun::SlotView : public DefaultRunView
{
public:
    SlotView(ParallelConversionRun &owner, Slot &slot)
        : m_owner(owner)
        , m_slot(slot)
    {
    }

    void itemError(int, long code, const QString &text) override { m_owner.m_view.onItemError(m_slot.row, code, text); }
    void logLine(const QString &text) override
    {
        if (!m_slot.muted)
            m_owner.m_view.onItemLog(m_slot.row, text);
    }
    OverwriteAnswer askOverwrite(const QString &path) override
    {
        if (m_slot.replacesOwn)
            return OverwriteAnswer::Overwrite;
        return m_owner.m_overwrite ? m_owner.m_overwrite(m_slot.row, path) : OverwriteAnswer::Skip;
    }
    bool confirmAbort() override { return true; }
    void closeAbortQuestion() override {}
    void showMessage(const QString &text) override
    {
        // A halted item's box about its source is not passed on: the halt
        // itself ends the item as failed.
        if (!m_slot.halted)
            m_owner.m_view.onItemMessage(m_slot.row, text);
    }

private:
    ParallelConversionRun &m_owner;
    Slot &m_slot;
};

ParallelConversionRun::ParallelConversionRun(const RunItemSource &items, int jobs, View &view, QObject *parent)
    : QObject(parent)
    , m_items(items)
    , m_view(view)
    , m_jobs(qMax(1, jobs))
{
}

ParallelConversionRun::~ParallelConversionRun()
{
    for (const auto &slot : m_slots)
        if (slot->run && slot->run->isRunning())
            slot->run->AbortNow();
}

void ParallelConversionRun::Start(const ConversionRun::Settings &settings, OverwriteRule overwrite)
{
    if (m_running)
        return;
    m_settings = settings;
    m_settings.refuseRepeatedOutput = false; // each run holds one item; this run checks
    // Each slot's run holds its one item; this run is the one that waits.
    m_waitForItems = settings.waitForItems;
    m_settings.waitForItems = false;
    m_overwrite = std::move(overwrite);
    m_results = QList<RunItemResult>(m_items.itemCount());
    m_halted.clear();
    m_next = 1;
    m_aborted = m_stopStarting = false;
    m_running = true;
    const int slotCount = m_waitForItems ? m_jobs : qMin(m_jobs, qMax(1, m_items.itemCount()));
    while (int(m_slots.size()) < slotCount) {
        auto slot = std::make_unique<Slot>();
        slot->engine = CreateMediaEngine(this);
        slot->view = std::make_unique<SlotView>(*this, *slot);
        m_slots.push_back(std::move(slot));
    }
    QTimer::singleShot(0, this, &ParallelConversionRun::Fill);
}

QList<int> ParallelConversionRun::runningRows() const
{
    QList<int> rows;
    for (const auto &slot : m_slots)
        if (slot->run)
            rows << slot->row;
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Starts items in free slots until every slot is busy or nothing is left;
// ends the run when no slot is busy any more.
void ParallelConversionRun::Fill()
{
    if (!m_running)
        return;
    if (m_results.size() < m_items.itemCount())
        m_results.resize(m_items.itemCount());
    for (const auto &slot : m_slots) {
        while (!slot->run && !m_aborted && !m_stopStarting && m_next <= m_items.itemCount() && !SourceBusy(m_next)) {
            if (StartItem(*slot, m_next++))
                break;
        }
    }
    const bool waiting = m_waitForItems && !m_aborted && !m_stopStarting;
    if (runningRows().isEmpty() && !waiting)
        EndRun();
}

// Items appended to a source the run waits on (a drop folder): free slots
// take them.
void ParallelConversionRun::ItemsAdded()
{
    if (m_running)
        Fill();
}

// A watched file handed on again while its earlier content is still being
// converted waits for that job, so two jobs never write one output.
bool ParallelConversionRun::SourceBusy(int row) const
{
    if (!m_waitForItems)
        return false;
    const QString source = m_items.runItem(row).sourcePath;
    for (const auto &slot : m_slots)
        if (slot->run && m_items.runItem(slot->row).sourcePath == source)
            return true;
    return false;
}

// The threads the job of the item at row may use: the cores shared among
// the jobs that run beside it, more for the last items when fewer are left
// than there are slots. Decided by the item's place in the list alone, so
// its output does not depend on which job happened to end first. One slot
// leaves the choice to the engine.
int ParallelConversionRun::JobThreads(int row, int itemCount, int slotCount, int cores)
{
    if (slotCount <= 1)
        return 0;
    const int together = qBound(1, qMin(slotCount, itemCount - row + 1), slotCount);
    return qMax(1, qMax(1, cores) / together);
}

// Starts one item in the slot; false when the item ended without a run
// (its output name repeats an earlier item's, or it exists and is kept).
bool ParallelConversionRun::StartItem(Slot &slot, int row)
{
    RunItem item = m_items.runItem(row);
    if (item.number <= 0)
        item.number = row;
    const QString output = ConversionRun::OutputPath(m_settings, item, row);
    m_results[row - 1].outputPath = output;
    if (!output.isEmpty() && RefuseRepeatedOutput(row, output))
        return false;
    slot.replacesOwn = m_waitForItems && !output.isEmpty()
                       && ConversionRun::ReplacesOwnEarlierOutput(m_items, m_results, row, output);
    if (!output.isEmpty() && !slot.replacesOwn && OutputNameTaken(output) && m_overwrite) {
        const OverwriteAnswer answer = m_overwrite(row, output);
        if (answer != OverwriteAnswer::Overwrite) {
            emit runEvent(RunEvent::itemStarted(row, output));
            if (answer == OverwriteAnswer::Skip)
                m_results[row - 1] = {RunOutcome::Skipped, output, RunTexts::outputExists(), {}};
            emit runEvent(RunEvent::itemEnded(row, m_results[row - 1]));
            if (answer == OverwriteAnswer::Cancel)
                AbortNow(); // nothing more is converted
            return false;
        }
    }
    slot.row = row;
    slot.result = RunItemResult();
    slot.halted = slot.muted = false;
    slot.item.items = {item};
    slot.engine->JobThreads = JobThreads(row, m_items.itemCount(), int(m_slots.size()), QThread::idealThreadCount());
    emit runEvent(RunEvent::itemStarted(row, output));
    // The slot's run checks the run's destination folder and makes the
    // item's own folder when missing, as the one-job run does.
    slot.run = new ConversionRun(*slot.engine, slot.item, *slot.view, this);
    WatchSlotRun(slot);
    slot.run->Start(m_settings); // its end arrives as a queued ItemEnded
    return true;
}

// The events of a slot's run: progress with the item's row, the halt (the
// run waits for Abort; nobody is there to press it, so the item ends here
// as failed and no further item starts), the result, the end.
void ParallelConversionRun::WatchSlotRun(Slot &slot)
{
    connect(slot.run, &ConversionRun::runEvent, this, [this, &slot](const RunEvent &event) { SlotEvent(slot, event); });
}

void ParallelConversionRun::SlotEvent(Slot &slot, const RunEvent &event)
{
    switch (event.kind) {
    case RunEvent::Kind::ItemStarted: // announced when the slot took the item
    case RunEvent::Kind::Waiting:     // a slot's run holds one item and never waits
        break;
    case RunEvent::Kind::ItemProgress:
        emit runEvent(event.withRow(slot.row));
        break;
    case RunEvent::Kind::Halted:
        slot.halted = true;
        QTimer::singleShot(0, this, [&slot, run = QPointer<ConversionRun>(slot.run)] {
            slot.muted = true;
            if (run && run->isRunning())
                run->AbortNow();
        });
        break;
    case RunEvent::Kind::ItemEnded:
        slot.result = event.result;
        slot.muted = true;
        break;
    case RunEvent::Kind::RunEnded:
        QTimer::singleShot(0, this, [this, &slot] { ItemEnded(&slot); });
        break;
    }
}

// Two items of one run never write one output: an item whose name an
// earlier item of the run is converting, converted or kept fails naming
// it. (After an earlier item that failed, the name is free again.)
bool ParallelConversionRun::RefuseRepeatedOutput(int row, const QString &outputPath)
{
    for (int earlier = 1; earlier < row; ++earlier) {
        const RunItemResult &r = m_results[earlier - 1];
        if (r.outputPath != outputPath || r.outcome == RunOutcome::Failed)
            continue;
        if (m_waitForItems && m_items.runItem(earlier).sourcePath == m_items.runItem(row).sourcePath)
            continue; // the same watched file again, changed since
        RunItemResult &mine = m_results[row - 1];
        mine.outcome = RunOutcome::Failed;
        mine.reason = m_items.runItem(row).sourcePath + QStringLiteral(" would be written to ") + outputPath
                      + QStringLiteral(", the output of item %1 (").arg(earlier) + m_items.runItem(earlier).sourcePath
                      + QStringLiteral(") of this run; not converted.");
        emit runEvent(RunEvent::itemStarted(row, outputPath));
        m_view.onItemLog(row, QStringLiteral(" - ") + mine.reason);
        emit runEvent(RunEvent::itemEnded(row, mine));
        return true;
    }
    return false;
}

void ParallelConversionRun::ItemEnded(Slot *slot)
{
    if (!slot->run)
        return;
    RunItemResult result = slot->result;
    if (slot->halted) {
        result.outcome = RunOutcome::Failed;
        m_halted << slot->row;
        m_stopStarting = true;
    }
    if (result.outputPath.isEmpty())
        result.outputPath = m_results[slot->row - 1].outputPath;
    m_results[slot->row - 1] = result;
    slot->run->deleteLater();
    slot->run = nullptr;
    emit runEvent(RunEvent::itemEnded(slot->row, result));
    Fill();
}

void ParallelConversionRun::AbortNow()
{
    if (!m_running || m_aborted)
        return;
    m_aborted = true;
    for (const auto &slot : m_slots) {
        if (!slot->run || !slot->run->isRunning())
            continue;
        slot->muted = true; // the run's "Aborted" is this run's to say
        slot->run->AbortNow(); // each ends through its queued ItemEnded
    }
    QTimer::singleShot(0, this, &ParallelConversionRun::Fill);
}

void ParallelConversionRun::EndRun()
{
    m_running = false;
    RunTally tally = RunTally::of(m_results, m_aborted);
    tally.runError = tally.failed > 0;
    emit runEvent(RunEvent::runEnded(tally, !m_aborted));
}

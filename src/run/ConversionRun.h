#pragma once

#include "run/EngineJobDriver.h"
#include "run/RunItem.h"
#include "run/RunItemResult.h"
#include "run/RunNumbers.h"
#include "run/RunView.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// One conversion run: every item of the list in order, one engine job each,
// into one destination folder with one scenario. The engine's events, the
// clock, errors, the halt and Abort are the driver's (EngineJobDriver);
// this class takes the items: output names, the overwrite question, the
// source checks, the job properties, the grid states and the results.
class ConversionRun : public EngineJobDriver
{
    Q_OBJECT

public:
    struct Settings
    {
        QString destinationFolder; // ends with "/" (added when missing)
        QString nameTemplate;      // the scenario's file-name template
        QString convertTo;         // the scenario's destination format text
        std::function<void(MediaEngine &)> applyScenario; // format and codec properties
        // An item whose output name an earlier item of this run already
        // produced fails instead of asking to overwrite it (nobody to ask).
        bool refuseRepeatedOutput = false;
        // The output file name of an item in place of the template's, when set.
        std::function<QString(const RunItem &)> outputName = {};
        // The run does not end after its last item: it waits for items
        // added to its source (ItemsAdded) until it is stopped (a drop folder).
        bool waitForItems = false;
        // A source the engine cannot open fails its item and the run goes
        // on, instead of halting until Abort.
        bool failUnopenedSources = false;
    };

    ConversionRun(MediaEngine &engine, const RunItemSource &items, JobRunView &view, QObject *parent = nullptr);
    ~ConversionRun() override;

    // The output path of an item at a row of a run with these settings
    // (folder and name from the template); empty when the template gives
    // an empty name.
    static QString OutputPath(const Settings &settings, const RunItem &item, long row);

    // In a run that waits for items, a drop folder hands a file on again
    // when it changed after its conversion: its new output then replaces the
    // one the run made from the older content — an earlier row of the same
    // source that was converted into the same output.
    static bool ReplacesOwnEarlierOutput(const RunItemSource &items, const QList<RunItemResult> &results, int row,
                                         const QString &outputPath);

    // Starts a run; the destination folder must have been checked.
    void Start(const Settings &settings);
    // Items were appended to the source: a run waiting for items goes on.
    void ItemsAdded();

    // Per item, from row 1: what became of it in the last run (a source
    // that could not be opened stays Failed when Abort ends the halt).
    const QList<RunItemResult> &results() const { return m_results; }

protected:
    void nextStep() override { ConvertNextItem(); }
    bool nextStepEndsRun() const override;
    void jobFinished() override;
    void jobEnded(const RunItemResult &result) override;
    void jobProgress(long percent) override;
    void abortIdle() override;
    int jobCount() const override { return N(); }

private:
    void ConvertNextItem();
    void StartItem();
    QString Refusal(const RunItem &item, const QString &outputPath) const;
    QString RepeatedOutputRefusal(const RunItem &item, const QString &outputPath) const;
    QString MakeOutputFolder(const RunItem &item) const;
    void SetJobProperties(const RunItem &item);
    void ShowItemEnd(int row, const RunItemResult &result);
    bool DestinationGone() const;
    void CheckDestinationAfterJob();
    void LogWarnings();
    void EndOfRun();
    void ShowRunBar(long value);
    void SetResult(const RunItemResult &result);
    int N() const { return m_items.itemCount(); }

    const RunItemSource &m_items;
    Settings m_settings;
    QList<RunItemResult> m_results;
    bool m_waiting = false; // waitForItems: every item so far is finished
};

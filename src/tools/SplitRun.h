#pragma once

#include "run/EngineJobDriver.h"
#include "run/RunItem.h"

#include <QList>
#include <QStringList>

#include <functional>

// Where the parts of a split start and how long they are.
struct SplitPlan
{
    bool ok = false;   // false: "Source file length is to small."
    long partLength = 0;
    long partsCount = 0; // shown in the total label and used for the total percentage
    long barMaximum = 0;
    QList<long> starts;  // the parts actually produced
};
// By parts: the length is the duration divided by the count, halves to
// even. By seconds: the count is the duration divided by the length, halves
// to even. A part length below 1 second, a source not longer than the part
// length, and a count or length of 0 or less are refused. The parts run
// until the next would start at or after the end of the source.
SplitPlan PlanSplit(long durationSec, bool byParts, long number);

// One split: one engine job per part of one source, each a range of it,
// into the destination folder as 1.EXT, 2.EXT and so on. The engine's
// events, errors, the halt and Abort are the driver's (EngineJobDriver);
// "Abort operation?" holds the next part. The typed events count the parts
// as rows.
class SplitRun : public EngineJobDriver
{
    Q_OBJECT

public:
    struct Settings
    {
        QString destinationFolder; // "/" is added when missing
        RunItem source;            // the item to split
        bool byParts = true;
        long number = 6;           // parts, or seconds per part
        QString destinationFormat; // the scenario's format text (its token names the parts)
        std::function<void(MediaEngine &)> applyScenario;
        // Stream copy (quorvane-convert --copy): each part is copied from
        // the source as it is stored (the engine's CopyPieces), starting at
        // the key frame at or before its planned start, instead of being
        // converted; applyScenario is not used. destinationFormat then
        // holds the source's extension, which names the parts.
        bool streamCopy = false;
        // With streamCopy: where the parts start (CopyCuts); found when the
        // run starts when empty.
        QList<double> copyCuts;
    };

    SplitRun(MediaEngine &engine, JobRunView &view, QObject *parent = nullptr);

    // Starts the split. False when it stopped before the first part: a
    // number of parts or seconds of 0 or less is refused with its message
    // (nothing starts); a source that cannot be opened, or is too short,
    // halts the run until Abort.
    bool Start(const Settings &settings);

    long partNumber = 0;
    long partStart = 0;
    long partLength = 0;
    long partsCount = 0;

    // Every part file the run wrote.
    QStringList doneParts() const { return m_done; }
    // A stream copy's part starts (seconds, the first 0); empty otherwise.
    QList<double> copyCuts() const { return m_cuts; }
    // Where the parts of a stream copy start: the key frame at or before
    // each start of the plan (MediaEngine::CopyCutPoints); starts that fall
    // on one key frame make one part. Empty, with the engine's OpenError,
    // when the source cannot be read.
    static QList<double> CopyCuts(MediaEngine &engine, const QString &source, const SplitPlan &plan);
    static QString TooSmallText();
    // Why a number of parts (byParts) or of seconds per part cannot split;
    // empty when it can.
    static QString NumberRefusal(bool byParts, long number);
    // The file of a part: the destination folder, the part's number and the
    // destination format's extension ("3.MP4").
    static QString PartFile(const QString &destinationFolder, const QString &destinationFormat, long number);

protected:
    void nextStep() override;
    bool nextStepEndsRun() const override;
    void jobEnded(const RunItemResult &result) override;
    void jobProgress(long percent) override;
    long timeLeft() const override;
    int jobCount() const override { return int(m_plannedParts); }

private:
    void produceNextPart();
    bool startCopy(const SplitPlan &plan);
    void setCopyPiece();
    void preparePart();
    void endOfRun();

    Settings m_settings;
    QString m_output;
    QStringList m_done;
    QList<double> m_cuts;
    int m_barMaximum = 100;
    qsizetype m_plannedParts = 0;
};

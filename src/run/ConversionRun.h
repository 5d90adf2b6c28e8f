#pragma once

#include "scenarios/DestinationNaming.h"
#include "run/RunView.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>

class MediaEngine;
class SleepInhibitor;

// The fields of one list item that a conversion reads.
struct RunItem
{
    QString displayName; // name column
    QString sourcePath;  // full source path
    QString rangeAll;    // "1" whole file, "0" a range
    QString rangeStart;  // seconds, may be empty
    QString rangeLength; // seconds, may be empty
    QString sizeLimit;   // MB, may be empty
    QString tagTitle;
    QString tagAuthor;
    QString tagComment;
    // The item's number in its whole list for names and tags ("[123]"),
    // when the run holds only part of the list; 0: its row in the run.
    long number = 0;
    // The folder its output goes to, made when missing just before its job
    // (a walked folder tree gives DEST + "a/b/" to keep its layout); empty:
    // the run's destination folder.
    QString destinationFolder = {};
};

// The items of a run, addressed by row from 1. Read afresh at every use.
class RunItemSource
{
public:
    virtual ~RunItemSource() = default;
    virtual int itemCount() const = 0;
    virtual RunItem runItem(int row) const = 0;
};

// A fixed list of items (the command-line converter, tests).
class RunItemList : public RunItemSource
{
public:
    QList<RunItem> items;
    int itemCount() const override { return int(items.size()); }
    RunItem runItem(int row) const override { return items.value(row - 1); }
};

// What a conversion run shows and asks beyond every run window's part
// (RunView): the item states in the grid and the overwrite question.
class ConversionRunView : public virtual RunView
{
public:
    virtual void itemState(int /*row*/, const QString & /*text*/, bool /*percent*/) {} // DrowProgress
    virtual OverwriteAnswer askOverwrite(const QString &path);
    // An engine error of the item in the row, its whole text (the reason on
    // the first line, a hint after it). The window shows the first line.
    virtual void itemError(int /*row*/, long /*code*/, const QString & /*text*/) {}
    // A run waiting for items (Settings::waitForItems) has finished every
    // item it was given so far.
    virtual void waitingForItems() {}
};

// The text a time-left label shows: whole seconds as H:MM:SS.
QString RunTimeText(long seconds);
// A number read the lenient way (leading blanks, sign, digits, decimals,
// exponent; the rest ignored; 0 when none), to the nearest 32-bit integer,
// halves to the even one.
qint32 LenientWholeNumber(const QString &text);

// One conversion run: every item of the list in order, one engine job each,
// into one destination folder with one scenario.
class ConversionRun : public QObject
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

    enum class Outcome { Pending, Done, Skipped, Failed, Aborted };
    struct ItemResult
    {
        Outcome outcome = Outcome::Pending;
        QString outputPath;
        QString reason;       // why it failed (the engine's whole text, or the run's own)
        QStringList warnings; // the engine's warnings of a job that finished
    };

    ConversionRun(MediaEngine &engine, const RunItemSource &items, ConversionRunView &view,
                  QObject *parent = nullptr);
    ~ConversionRun() override;

    // The output path of an item at a row of a run with these settings
    // (folder and name from the template); empty when the template gives
    // an empty name.
    static QString OutputPath(const Settings &settings, const RunItem &item, long row);

    // Starts a run; the destination folder must have been checked.
    void Start(const Settings &settings);
    // Asks "Abort operation?"; on Yes stops the run. True when aborted.
    // While the question is open no further item starts; a run that ends
    // meanwhile closes the question.
    bool Abort();
    // Stops the run without asking (Ctrl-C of the command-line converter).
    void AbortNow();
    bool isRunning() const { return m_running; }
    // Items were appended to the source: a run waiting for items goes on.
    void ItemsAdded();

    // One tick of the 1000 ms timer: elapsed time and time left.
    void TimerTick();

    long lCurrentItem = 0;
    bool bAborted = false;
    long lDurationSec = 0;
    long lPositionSec = 0;
    long lElapsedSec = 0;
    bool bErrorShown = false;

    // Per item, from row 1: what became of it in the last run.
    const QList<ItemResult> &results() const { return m_results; }
    // The run bar's text ("25 %").
    QString runBarText() const { return m_runBarText; }

private:
    void OnProgress(long percent, long position, long fps);
    void OnFinished();
    void OnErrorReported(long code, const QString &text);

    void ConvertNextItem();
    void StartItem();
    bool CheckSource(const RunItem &item);
    bool RepeatsEarlierOutput(const QString &outputPath);
    bool PrepareOutput(const RunItem &item, QString &outputPath);
    bool MakeOutputFolder(const RunItem &item);
    bool OpenSource(const RunItem &item);
    void SetJobProperties(const RunItem &item);
    void FinishItem(bool started);
    void FailUnstartedItem(const QString &reason);
    bool DestinationGone() const;
    void CheckDestinationAfterJob();
    void LogWarnings();
    void EndOfRun();
    void ShowRunBar(long value);
    void SetResult(Outcome outcome, const QString &output = QString());
    int N() const { return m_items.itemCount(); }

    MediaEngine &m_engine;
    const RunItemSource &m_items;
    ConversionRunView &m_view;
    Settings m_settings;
    QTimer m_timer;
    QList<ItemResult> m_results;
    QString m_runBarText = QStringLiteral("0 %");
    std::unique_ptr<SleepInhibitor> m_inhibitor;
    bool m_running = false;
    bool m_jobRunning = false;
    bool m_itemFailed = false; // the current item had an error or an empty output
    QString m_itemErrorState;
    QString m_itemReason;      // the current item's error text
    // The items follow one another in a loop, never by recursion: a finished
    // or skipped item asks for the next (m_nextWanted) and the loop in
    // ConvertNextItem takes it, so thousands of skipped items use no stack.
    bool m_nextWanted = false;
    bool m_driving = false;
    bool m_askingAbort = false; // "Abort operation?" is open: hold the next item
    bool m_waiting = false;     // waitForItems: every item so far is finished
};

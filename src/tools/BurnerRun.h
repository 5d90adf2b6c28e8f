#pragma once

#include "burner/AudioBurner.h"
#include "run/ConversionRun.h"
#include "run/EndEvents.h"
#include "run/RunView.h"

#include <QObject>
#include <QString>

#include <memory>

class MediaEngine;
class SleepInhibitor;
struct OptionsRecord;

// The burner window's figures.

// The data size display of a list: minutes of play time against the 80
// minutes of a disc.
struct BurnerDataSize
{
    int barValue = 0;  // minutes to the nearest whole one (bar of 0 to 83)
    bool tooBig = false; // more than 80 minutes: the warning, red bar, bold text
    QString text;
};
BurnerDataSize DataSizeDisplay(double totalSeconds, int itemCount);
// A write speed entry: "1411 KB/s (8x)" (x: the speed over 176, whole).
QString SpeedEntryText(long kbPerSecond);
// Minutes of a disc capacity: capacity / 153535 / 60, to the nearest whole.
long CapacityMinutes(qint64 capacity);
// The track file of an item in the work folder: its name and ".wav", lower
// case; a "/" in the name cannot reach outside the folder.
QString TrackFileName(const QString &displayName);
// Deletes every file directly in the folder; false when one stays.
bool EmptyWorkFolder(const QString &folder);
// The engine settings of every track: WAV, no video, 44100 Hz stereo, the
// rest as default. No scenario is involved.
void ApplyTrackSettings(MediaEngine &engine);
// The burner's end-of-job events: the sound, the disc ejected ("Open the CD
// door" in place of the destination folder), the notice application (both
// as the options give them) and, without a run error, the turn-off
// countdown.
void BurnerEndEvents(const EndEventChecks &checks, const OptionsRecord &options, AudioBurner &burner, int drive,
                     bool runError, QWidget *owner);

// What the burner's run sets on and reads from its window's drive
// controls, beside its run view.
class BurnerDriveControls
{
public:
    virtual ~BurnerDriveControls() = default;
    // The drive and speed lists, "Open CD", "Close CD" and the browse link.
    virtual void driveControls(bool enabled) = 0;
    // The selected drive (from 1; 0 when none) and the selected speed's value.
    virtual int selectedDrive() const = 0;
    virtual long selectedSpeed() const = 0;
};

// One run of the burner: every item of the list converted to a 44100 Hz
// stereo WAV in the work folder (one engine job each, a conversion run
// reporting to the burner's view through a forwarding view, so it shows and
// asks all a conversion does), then those files burnt as audio tracks in
// list order. Driven by the engine's and the burner's events; the view's
// RunEnded event follows the burn's end (never an abort, an error or an aborted
// conversion), and `ended` follows every end of a started run.
//
// A list of more items than an audio CD has tracks is refused before any
// conversion; a track shorter than 4 seconds is padded with silence to 4
// seconds by the burner, and the log says so.
class BurnerRun : public QObject
{
    Q_OBJECT

public:
    enum class Stage { Idle, Converting, Burning };

    // How a started run ended.
    struct End
    {
        enum class How { Burnt, Failed, Aborted, NothingToBurn };
        How how = How::Burnt;
        int tracks = 0;    // tracks handed to the burner
        QString reason;    // the burner's error text when Failed
        QString imagePath; // the image (without extension) when the drive writes one; empty for a disc
    };

    BurnerRun(MediaEngine &engine, AudioBurner &burner, const RunItemSource &items, JobRunView &view,
              BurnerDriveControls &drives, QObject *parent = nullptr);
    ~BurnerRun() override;

    // workFolder: where the tracks go (ends with "/" or gets one);
    // imagePath: the image drive's output, without extension. False, with
    // the reason shown, when the list has more items than a CD has tracks.
    bool Start(const QString &workFolder, const QString &imagePath);
    // Asks "Abort operation?"; on Yes stops the conversion or the burn. A
    // burn that ends while the question is open closes it, and a Yes given
    // after the end changes nothing.
    bool Abort();
    // Stops without asking (the window goes away).
    void AbortNow();

    Stage stage() const { return m_stage; }
    // The run met an error: in its conversion, or the burn failed.
    bool runError() const { return m_tally.runError; }
    bool isRunning() const { return m_stage != Stage::Idle; }
    ConversionRun &conversion() { return *m_conversion; }
    QString workFolder() const { return m_workFolder; }

    bool bAborted = false;
    // The track of the last progress that changed the track label.
    short lastTrackSeen = 0;

    // "An audio CD holds at most 99 tracks ...": the refusal of a list of
    // `items` items.
    static QString TooManyTracksText(int items);
    // The log line of a track padded to 4 seconds.
    static QString PaddedTrackText(const QString &trackFile, qint64 dataBytes);

signals:
    // A started run ended: after its end lines, before the end-of-job events.
    void ended(const BurnerRun::End &end);

private:
    class StageView;

    void ConversionEnded(const RunTally &tally, bool aborted);
    void Burn();
    void OnBurnProgress(short percent, short track);
    void OnBurnStep(const QString &text);
    void OnBurnFinished();
    void OnBurnError(long code, const QString &text);
    void BurnEnded();
    void AddTracks();
    void EndWith(End::How how, const QString &reason = QString());
    int N() const { return m_items.itemCount(); }

    MediaEngine &m_engine;
    AudioBurner &m_burner;
    const RunItemSource &m_items;
    JobRunView &m_view;
    BurnerDriveControls &m_drives;
    std::unique_ptr<StageView> m_stageView;
    ConversionRun *m_conversion = nullptr;
    RunTally m_tally; // the conversion's counts and error, then the burn's error
    Stage m_stage = Stage::Idle;
    QString m_workFolder;
    int m_drive = 0;
    bool m_askingAbort = false; // "Abort operation?" is open during the burn
    std::unique_ptr<SleepInhibitor> m_inhibitor;
};

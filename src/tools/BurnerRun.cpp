/*
 * Turns the items list into an audio CD in two stages. First a ConversionRun writes each item as a
 * WAV track into a work folder, then an AudioBurner adds those tracks and burns them on the
 * selected drive. StageView sits between the conversion and the caller's view, forwarding every
 * event except the conversion's end, which it hands to ConversionEnded so the burn can follow. The
 * stage field routes Abort and AbortNow to the running stage and makes burner signals outside a
 * burn do nothing. A started run reports its outcome through the ended signal as an End value.
 */
#include "tools/BurnerRun.h"

#include "base/AppPaths.h"
#include "base/PowerManager.h"
#include "base/Shell.h"
#include "burner/CdAudio.h"
#include "engine/ChoiceLists.h"
#include "engine/MediaEngine.h"
#include "options/OptionsRecord.h"
#include "run/ForwardingRunView.h"
#include "run/RunNumbers.h"
#include "run/RunTexts.h"

#include <QDir>
#include <QFile>

namespace {

// The limit DataSizeDisplay checks against, matching the 80 Min in its text.
constexpr double kDiscMinutes = 80;
// Sample rate forced on every track by ApplyTrackSettings.
constexpr long kCdSampleRate = 44100;

// Looks up the engine value for a named choice, so track settings are set by token rather than by
// list position.
long EngineValue(ChoiceList list, const char *token)
{
    return EnginePositionOfToken(list, QLatin1String(token));
}

} // namespace

// The too-big flag compares the unrounded minutes, while the bar shows the rounded ones. For
// example, 4790 s is 79.83 min: not too big, with "80 Min / 80 Min" shown. 4850 s is 80.83 min and
// is refused.
BurnerDataSize DataSizeDisplay(double totalSeconds, int itemCount)
{
    const double minutes = totalSeconds / 60;
    BurnerDataSize d;
    d.barValue = int(NearestInt32(minutes));
    d.tooBig = minutes > kDiscMinutes;
    d.text = d.tooBig ? QStringLiteral("Data is to big (more then 80 min). Please remove some tracks.")
                      : QStringLiteral("Data Size: %1 files, %2 Min / 80 Min.").arg(itemCount).arg(d.barValue);
    return d;
}

// For example, 1760 gives "1760 KB/s (10x)". The multiple uses integer division, so 1000 gives 5x.
QString SpeedEntryText(long kbPerSecond)
{
    return QStringLiteral("%1 KB/s (%2x)").arg(kbPerSecond).arg(kbPerSecond / 176);
}

// Divides by 153535 and by 60, then rounds to the nearest whole number, e.g. 9212100 gives 1.
long CapacityMinutes(qint64 capacity)
{
    return NearestInt32(double(capacity) / 153535 / 60);
}

// Slashes and NUL characters become underscores so the name stays a single file in the work
// folder, e.g. "Side A/Intro" becomes "side a_intro.wav". AddTracks rebuilds the same name to find
// each converted file.
QString TrackFileName(const QString &displayName)
{
    QString name = (displayName + QStringLiteral(".wav")).toLower();
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    name.replace(QChar(0), QLatin1Char('_'));
    return name;
}

// Removes files, hidden and system ones included, but not subfolders. The removal is written
// before && so every file is tried even after a failure; the result is false if any removal
// failed.
bool EmptyWorkFolder(const QString &folder)
{
    bool all = true;
    const QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        all = QFile::remove(dir.filePath(name)) && all;
    return all;
}

// Used as the conversion's scenario: WAV output, the empty video codec token, default video and
// audio choices, stereo, and the fixed CD sample rate.
void ApplyTrackSettings(MediaEngine &engine)
{
    engine.OutputFormat = EngineValue(ChoiceList::DestinationFormat, "WAV");
    engine.VideoCodec = EngineValue(ChoiceList::VideoCodec, "empty");
    engine.VideoResolution = EngineValue(ChoiceList::VideoResolution, "default");
    engine.setVideoRatePreset(EngineValue(ChoiceList::VideoRate, "default"));
    engine.VideoAspect = EngineValue(ChoiceList::VideoAspect, "default");
    engine.VideoFPSPreset = EngineValue(ChoiceList::FrameRate, "default");
    engine.AudioCodec = EngineValue(ChoiceList::AudioCodec, "default");
    engine.setAudioRatePreset(EngineValue(ChoiceList::AudioRate, "default"));
    engine.AudioSampleRate = kCdSampleRate;
    engine.AudioChannels = EngineValue(ChoiceList::AudioChannels, "stereo");
}

// For a burn, the open-destination choice opens the drive tray instead of a folder. Only turning
// off is passed on to DoEndEvents, with no folder.
void BurnerEndEvents(const EndEventChecks &checks, const OptionsRecord &options, AudioBurner &burner, int drive,
                     bool runError, QWidget *owner)
{
    if (checks.playSound)
        shell().playSound(EndSoundFile(options.sSoundFile));
    if (checks.openDestination)
        burner.OpenTray(drive);
    DoEndEvents(EndEventChecks{false, false, checks.turnOff}, QString(), options, runError, owner);
}

// The conversion stage's view: everything goes to the burner's view, but the
// end of the conversion leads to the burn.
class BurnerRun::StageView : public ForwardingRunView
{
public:
    StageView(BurnerRun &run, JobRunView &out)
        : ForwardingRunView(out)
        , m_run(run)
    {
    }

    void runEvent(const RunEvent &event) override
    {
        // A conversion that ended without end events counts as aborted.
        if (event.kind == RunEvent::Kind::RunEnded)
            m_run.ConversionEnded(event.tally, !event.endEvents);
        else
            ForwardingRunView::runEvent(event);
    }

private:
    BurnerRun &m_run;
};

// The stage view is made before the conversion, which holds a reference to it. step builds a slot
// that logs and shows one fixed burner step text.
BurnerRun::BurnerRun(MediaEngine &engine, AudioBurner &burner, const RunItemSource &items, JobRunView &view,
                     BurnerDriveControls &drives, QObject *parent)
    : QObject(parent)
    , m_engine(engine)
    , m_burner(burner)
    , m_items(items)
    , m_view(view)
    , m_drives(drives)
    , m_stageView(std::make_unique<StageView>(*this, view))
    , m_conversion(new ConversionRun(engine, items, *m_stageView, this))
{
    auto step = [this](const QString &text) { return [this, text] { OnBurnStep(text); }; };
    connect(&m_burner, &AudioBurner::BurnProgress, this, &BurnerRun::OnBurnProgress);
    connect(&m_burner, &AudioBurner::ClosingSession, this, step(QStringLiteral("Closing session...")));
    connect(&m_burner, &AudioBurner::ClosingTrack, this, step(QStringLiteral("Closing track...")));
    connect(&m_burner, &AudioBurner::CachingTrack, this, step(QStringLiteral("Caching track...")));
    connect(&m_burner, &AudioBurner::WritingTrack, this, step(QStringLiteral("Writing track...")));
    connect(&m_burner, &AudioBurner::BurnFinished, this, &BurnerRun::OnBurnFinished);
    connect(&m_burner, &AudioBurner::BurnError, this, &BurnerRun::OnBurnError);
}

BurnerRun::~BurnerRun()
{
    AbortNow();
    // QObject child cleanup would delete the conversion only in ~QObject, after the member
    // m_stageView has already been destroyed.
    delete m_conversion; // before the view it reports to
    m_conversion = nullptr;
}

QString BurnerRun::TooManyTracksText(int items)
{
    // One item over the limit reads "Remove 1 item"; more use "items".
    const int over = items - CdAudio::kMaxTracks;
    return QStringLiteral("An audio CD holds at most %1 tracks, and the list has %2 items. Remove %3 %4 from the "
                          "list, or burn it on two discs.")
        .arg(CdAudio::kMaxTracks)
        .arg(items)
        .arg(over)
        .arg(over == 1 ? QStringLiteral("item") : QStringLiteral("items"));
}

QString BurnerRun::PaddedTrackText(const QString &trackFile, qint64 dataBytes)
{
    // Bytes become seconds through CdAudio's sector size and sectors per second, and are shown
    // with one decimal.
    const double seconds = double(dataBytes) / double(CdAudio::kSectorBytes * CdAudio::kSectorsPerSecond);
    return QStringLiteral(" - %1 lasts %2 seconds: padded with silence to %3 seconds, the shortest track of a CD.")
        .arg(trackFile, QString::number(seconds, 'f', 1))
        .arg(CdAudio::kMinTrackSeconds);
}

// Refuses during a run, or when the list exceeds the CD track limit; in that case the reason is
// logged and shown. Otherwise it resets the abort flag and tally and starts the conversion stage.
bool BurnerRun::Start(const QString &workFolder, const QString &imagePath)
{
    if (isRunning())
        return false;
    if (N() > CdAudio::kMaxTracks) {
        const QString refusal = TooManyTracksText(N());
        m_view.logLine(refusal);
        m_view.showMessage(refusal);
        return false;
    }
    bAborted = false;
    m_tally = RunTally();
    // Track paths are built by appending file names, so the folder must end with a separator.
    m_workFolder = AppPaths::withTrailingSeparator(workFolder);
    m_burner.ImagePath = imagePath;
    m_stage = Stage::Converting;
    ConversionRun::Settings settings;
    settings.destinationFolder = m_workFolder;
    settings.convertTo = QStringLiteral("WAV - Waveform Audio Format");
    settings.applyScenario = ApplyTrackSettings;
    settings.outputName = [](const RunItem &item) { return TrackFileName(item.displayName); };
    m_conversion->Start(settings);
    return true;
}

// An aborted conversion clears the work folder and reports Aborted with no tracks. Otherwise the
// tracks are gathered and the burn begins.
void BurnerRun::ConversionEnded(const RunTally &tally, bool aborted)
{
    m_tally = tally;
    if (aborted) {
        bAborted = true;
        m_stage = Stage::Idle;
        m_view.currentLabel(RunTexts::aborted());
        EmptyWorkFolder(m_workFolder);
        emit ended(End{End::How::Aborted, 0, QString(), QString()}); // before any burn
        return;
    }
    m_view.currentLabel(QStringLiteral("Ready."));
    AddTracks();
    Burn();
}

void BurnerRun::AddTracks()
{
    m_burner.ClearTracks();
    // Rows are 1-based. A failed add is logged and skipped, so the disc may hold fewer tracks than
    // the list.
    for (int row = 1; row <= N(); ++row) {
        const QString track = m_workFolder + TrackFileName(m_items.runItem(row).displayName);
        if (!m_burner.AddTrack(track)) {
            m_view.logLine(QStringLiteral("Cannot add ") + track);
            continue;
        }
        // The track just added is last in the burner's list, which is where its size is read.
        const qint64 bytes = m_burner.tracks().last().dataBytes;
        if (CdAudio::IsShortTrack(bytes))
            m_view.logLine(PaddedTrackText(track, bytes));
    }
}

void BurnerRun::EndWith(End::How how, const QString &reason)
{
    End end;
    end.how = how;
    end.tracks = m_burner.TrackCount();
    end.reason = reason;
    // The image path is reported only when the drive writes an image instead of a disc.
    if (m_burner.WritesImage(m_drive))
        end.imagePath = m_burner.ImagePath;
    emit ended(end);
}

// With no track added, it ends as NothingToBurn and leaves the buttons ready. Otherwise it locks
// the drive controls and keeps the system from sleeping. It then starts the burn on the selected
// drive and speed, and the burner's signals carry it on.
void BurnerRun::Burn()
{
    if (m_burner.TrackCount() <= 0) {
        m_stage = Stage::Idle;
        m_view.buttons(true, false, true);
        m_view.showMessage(QStringLiteral("Nothing to burn."));
        emit ended(End{End::How::NothingToBurn, 0, QString(), QString()});
        return;
    }
    m_stage = Stage::Burning;
    m_view.runBar(0, m_burner.TrackCount(), QStringLiteral("0 %"));
    m_burner.BurnFlag = true;
    // Only Abort stays: it cancels the burn.
    m_view.buttons(false, true, false);
    m_drives.driveControls(false);
    m_view.totalLabel(QStringLiteral("Burning... please wait."));
    // Reset so the first progress signal always updates the track label and overall bar.
    lastTrackSeen = 0;
    m_drive = m_drives.selectedDrive();
    m_inhibitor = power().inhibitSleep(QStringLiteral("Burning an audio CD"));
    m_burner.BurnDisc(m_drive, m_drives.selectedSpeed());
}

void BurnerRun::OnBurnProgress(short percent, short track)
{
    if (m_stage != Stage::Burning)
        return;
    m_view.itemBar(percent, QStringLiteral("%1 %").arg(percent));
    // The overall bar moves only when the track number changes, and a track counts as done once
    // the next one starts. For example, track 3 of 10 shows 2/10 and 20 %.
    if (track != lastTrackSeen) {
        m_view.currentLabel(QStringLiteral("Files: %1/%2").arg(track).arg(m_burner.TrackCount()));
        const int tracks = qMax<int>(1, m_burner.TrackCount());
        const int done = qBound(0, track - 1, tracks);
        m_view.runBar(done, tracks, QStringLiteral("%1 %").arg(done * 100 / tracks));
        lastTrackSeen = track;
    }
}

void BurnerRun::OnBurnStep(const QString &text)
{
    if (m_stage != Stage::Burning)
        return;
    m_view.logLine(text);
    m_view.currentLabel(text);
}

void BurnerRun::OnBurnFinished()
{
    if (m_stage != Stage::Burning)
        return;
    // The bars are filled and BurnEnded runs before ended is emitted. Then the view gets a
    // RunEnded event with the conversion's tally, so its own end handling runs once the burn is
    // over.
    const int tracks = m_burner.TrackCount();
    m_view.runBar(tracks, tracks, QStringLiteral("100 %"));
    m_view.itemBar(100, QStringLiteral("100 %"));
    m_view.logLine(QStringLiteral("Finished."));
    m_view.currentLabel(QStringLiteral("Finished."));
    m_burner.OpenTray(m_drive);
    BurnEnded();
    EndWith(End::How::Burnt);
    RunTally tally = m_tally;
    tally.runAborted = bAborted;
    m_view.runEvent(RunEvent::runEnded(tally, !bAborted));
}

void BurnerRun::OnBurnError(long code, const QString &text)
{
    // A cancel requested by Abort also arrives here. With bAborted set, the label and End say
    // Aborted instead of Failed.
    if (m_stage != Stage::Burning)
        return;
    m_tally.runError = true;
    const QString shown = QStringLiteral("Error:") + text + QStringLiteral("(%1)").arg(code);
    m_view.logLine(shown);
    m_view.currentLabel(bAborted ? RunTexts::aborted() : shown);
    BurnEnded();
    if (bAborted)
        EndWith(End::How::Aborted);
    else
        EndWith(End::How::Failed, text);
}

// Back to rest after a burn, whatever its end.
void BurnerRun::BurnEnded()
{
    m_stage = Stage::Idle;
    if (m_askingAbort)
        m_view.closeAbortQuestion(); // nothing left to abort
    // Releasing the inhibitor lets the system sleep again.
    m_inhibitor.reset();
    m_drives.driveControls(true);
    m_view.buttons(true, false, true);
    m_view.totalLabel(QStringLiteral("Ready."));
}

bool BurnerRun::Abort()
{
    // During conversion the conversion's own Abort decides.
    if (m_stage == Stage::Converting)
        return m_conversion->Abort();
    // During a burn only one confirmation can be open at a time; m_askingAbort blocks a second
    // question.
    if (m_stage != Stage::Burning || bAborted || m_askingAbort)
        return false;
    m_askingAbort = true;
    const bool yes = m_view.confirmAbort();
    m_askingAbort = false;
    // The burn may have ended while the question was open: then there is
    // nothing to abort, and the buttons stay as its end left them.
    if (!yes || m_stage != Stage::Burning)
        return false;
    bAborted = true;
    m_view.logLine(RunTexts::aborted());
    m_view.buttons(false, false, false); // the burner's BurnError ends it
    m_burner.CancelBurn();
    return true;
}

// Stops without asking and without touching the buttons or log; during a burn it flags the abort
// and cancels.
void BurnerRun::AbortNow()
{
    if (m_stage == Stage::Converting)
        m_conversion->AbortNow();
    else if (m_stage == Stage::Burning) {
        bAborted = true;
        m_burner.CancelBurn();
    }
}

/*
 * Implements the burner over two children: LibburnDrives for the recorders and DiscImageWriter for
 * a CUE/BIN image. Drives 1 to the recorder count are recorders, and one more is the image. The
 * constructor forwards both children's signals to the AudioBurner signals. BurnDisc checks the
 * request and starts one child; errors found before a start are emitted later through the event
 * queue.
 */
#include "burner/AudioBurner.h"

#include "burner/DiscImageWriter.h"
#include "burner/LibburnDrives.h"

#include <QFileInfo>

namespace {

AudioBurner *createRealBurner(QObject *parent)
{
    return new cAudioBurner(parent);
}

// The factory that CreateAudioBurner calls; SetAudioBurnerFactory swaps it.
AudioBurnerFactory g_burnerFactory = createRealBurner;

constexpr long kNoTarget = 2; // ENOENT: the image has nowhere to go
constexpr long kBusy = 16;    // EBUSY
constexpr long kTooMany = 7;  // E2BIG

} // namespace

AudioBurner *CreateAudioBurner(QObject *parent)
{
    return g_burnerFactory(parent);
}

void SetAudioBurnerFactory(AudioBurnerFactory factory)
{
    // A null factory puts back the real one, so g_burnerFactory is never null.
    g_burnerFactory = factory ? factory : createRealBurner;
}

bool AudioBurner::AddTrack(const QString &wavPath)
{
    // The track is appended only after ReadWavTrack accepts it, and the list order is the order
    // handed to the burn.
    const auto track = CdAudio::ReadWavTrack(wavPath);
    if (!track)
        return false;
    m_tracks << *track;
    return true;
}

cAudioBurner::cAudioBurner(QObject *parent)
    : AudioBurner(parent)
    , m_drives(new LibburnDrives(this))
    , m_image(new DiscImageWriter(this))
{
    // Both children feed the same AudioBurner signals, with int values narrowed to short, so
    // listeners see one event stream whichever drive burns.
    connect(m_drives, &LibburnDrives::cachingTrack, this, &AudioBurner::CachingTrack);
    connect(m_drives, &LibburnDrives::writingTrack, this, [this] { emit WritingTrack(); });
    connect(m_drives, &LibburnDrives::progress, this,
            [this](int percent, int track) { emit BurnProgress(short(percent), short(track)); });
    connect(m_drives, &LibburnDrives::closingTrack, this, [this](int track) { emit ClosingTrack(short(track)); });
    connect(m_drives, &LibburnDrives::closingSession, this, &AudioBurner::ClosingSession);
    connect(m_drives, &LibburnDrives::finished, this, &AudioBurner::BurnFinished);
    connect(m_drives, &LibburnDrives::failed, this, &AudioBurner::BurnError);

    connect(m_image, &DiscImageWriter::trackStarted, this, [this] { emit WritingTrack(); });
    connect(m_image, &DiscImageWriter::progress, this,
            [this](int percent, int track) { emit BurnProgress(short(percent), short(track)); });
    connect(m_image, &DiscImageWriter::trackClosed, this, [this](int track) { emit ClosingTrack(short(track)); });
    connect(m_image, &DiscImageWriter::closingImage, this, &AudioBurner::ClosingSession);
    connect(m_image, &DiscImageWriter::finished, this, &AudioBurner::BurnFinished);
    connect(m_image, &DiscImageWriter::failed, this, &AudioBurner::BurnError);
}

cAudioBurner::~cAudioBurner() = default; // the children cancel their burns and wait

int cAudioBurner::DriveCount()
{
    // With two recorders (Count 2), drives 1 and 2 are real and drive 3 is the image, so
    // DriveCount is 3. With no recorders, drive 1 is the image.
    return m_drives->Count() + 1;
}

bool cAudioBurner::IsRealDrive(int drive)
{
    return drive >= 1 && drive <= m_drives->Count();
}

bool cAudioBurner::IsImageDrive(int drive)
{
    return drive == m_drives->Count() + 1;
}

QString cAudioBurner::DriveName(int drive)
{
    if (IsImageDrive(drive))
        return ImageDriveName();
    return m_drives->Name(drive - 1);
}

int cAudioBurner::SpeedCount(int drive)
{
    // The speeds are fetched now and kept for SpeedAt. The image drive or an unknown drive leaves
    // the list empty, so SpeedCount is 0.
    m_speeds = IsRealDrive(drive) ? m_drives->WriteSpeeds(drive - 1) : QList<int>();
    return int(m_speeds.size());
}

QString cAudioBurner::SpeedAt(int i)
{
    // Counts from 1: for speeds {1764, 3528}, SpeedAt(2) is "3528", and SpeedAt(0) or SpeedAt(3)
    // is empty.
    return i >= 1 && i <= m_speeds.size() ? QString::number(m_speeds[i - 1]) : QString();
}

qint64 cAudioBurner::DiscSize(int drive)
{
    // Whole MB, truncated: 1,000,000,000 bytes give 953.
    return DiscCapacity(drive) / (1024 * 1024);
}

qint64 cAudioBurner::DiscCapacity(int drive)
{
    if (IsImageDrive(drive))
        return CdAudio::kSectorsOf80Minutes * CdAudio::kDataSectorBytes;
    return IsRealDrive(drive) ? m_drives->Capacity(drive - 1) : 0;
}

QString cAudioBurner::DiscState(int drive)
{
    if (IsImageDrive(drive))
        return QString();
    // The image drive is always ready; a number outside both ranges reports "No drive".
    return IsRealDrive(drive) ? m_drives->State(drive - 1) : QStringLiteral("No drive");
}

void cAudioBurner::OpenTray(int drive)
{
    if (IsRealDrive(drive))
        m_drives->Eject(drive - 1);
}

void cAudioBurner::CloseTray(int drive)
{
    if (IsRealDrive(drive))
        m_drives->Load(drive - 1);
}

QString cAudioBurner::DriveFolder(int drive)
{
    if (IsImageDrive(drive))
        return ImagePath.isEmpty() ? QString() : QFileInfo(ImagePath).absolutePath();
    return IsRealDrive(drive) ? m_drives->MountPoint(drive - 1) : QString();
}

void cAudioBurner::ReportError(long code, const QString &text)
{
    // The events follow BurnDisc's return, as those of a burn that started.
    QMetaObject::invokeMethod(this, [this, code, text] { emit BurnError(code, text); }, Qt::QueuedConnection);
}

void cAudioBurner::BurnDisc(int drive, long speed)
{
    // The checks run in this order, and each failure ends the call with a queued BurnError: a
    // running burn, an empty list, too many tracks, then the target.
    if (IsBurning())
        return ReportError(kBusy, QStringLiteral("A burn is already going."));
    if (m_tracks.isEmpty())
        return ReportError(kNoTarget, QStringLiteral("There is no track to burn."));
    if (m_tracks.size() > CdAudio::kMaxTracks)
        return ReportError(kTooMany, QStringLiteral("An audio CD holds at most %1 tracks; there are %2.")
                                         .arg(CdAudio::kMaxTracks)
                                         .arg(m_tracks.size()));
    if (IsImageDrive(drive)) {
        // ImagePath has no extension, so only the folder that would hold it is checked to exist.
        if (ImagePath.isEmpty() || !QFileInfo(QFileInfo(ImagePath).absolutePath()).isDir())
            return ReportError(kNoTarget, QStringLiteral("The folder for the disc image does not exist: ")
                                              + QFileInfo(ImagePath).absolutePath());
        m_image->Start(m_tracks, ImagePath);
        return;
    }
    if (!IsRealDrive(drive))
        return ReportError(kNoTarget, QStringLiteral("The drive is no longer there."));
    QString why;
    // kMaxSpeed and any value of 0 or less become 0 for the drives: 65535 or -1 give 0, while 1764
    // stays 1764.
    const int speedKBs = speed == kMaxSpeed || speed <= 0 ? 0 : int(speed);
    // The inverted BurnFlag is passed, so the default false asks for a test burn. A refused start
    // reports Burn's reason with the busy code.
    if (!m_drives->Burn(drive - 1, m_tracks, speedKBs, !BurnFlag, &why))
        ReportError(kBusy, why);
}

void cAudioBurner::CancelBurn()
{
    // Both children are told to cancel, because BurnDisc starts only one at a time and the caller
    // does not say which.
    m_image->Cancel();
    m_drives->Cancel();
}

bool cAudioBurner::IsBurning() const
{
    return m_image->IsWriting() || m_drives->IsBurning();
}

void cAudioBurner::ReleaseBurner()
{
    m_drives->Release();
}

// The meta-object code is built with this file rather than in the
// library's shared unit of it, so a program that never uses this class
// (the command-line converter) links neither it nor its device libraries.
#include "moc_AudioBurner.cpp"

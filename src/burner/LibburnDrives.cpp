/*
 * Drives CD writers through libburn's one drive list per process, which a counted session scans on
 * first use and frees when the last holder lets go. Each query maps a drive number to its scanned
 * handle, grabs it, asks libburn and releases it before returning. Burn builds a disc of one
 * session with an audio track per WAV file, has libburn check it, starts the write and polls the
 * drive with a timer. Watch turns status changes into signals until the drive goes idle; then
 * EndBurn collects the outcome and FreeBurn drops the options, the disc and the drive.
 */
#include "burner/LibburnDrives.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <fcntl.h>
#include <libburn/libburn.h>
#include <unistd.h>

using namespace burn;

namespace {

// How often Watch polls the drive during a burn, in milliseconds.
constexpr int kWatchMs = 250;
// Disc profile numbers compared with what burn_disc_get_profile reports; State accepts only these
// two.
constexpr int kCdR = 0x09;
constexpr int kCdRw = 0x0a;

// libburn's drive list is one per process: shared by every holder.
struct Session
{
    // Counts Hold calls not yet matched by Unhold: only the step from 0 to 1 scans and only the
    // step from 1 to 0 frees.
    int holders = 0;
    // Whether burn_initialize succeeded, so Unhold calls burn_finish only then.
    bool initialized = false;
    burn_drive_info *infos = nullptr;
    unsigned count = 0;
};

// A function-local static, so the single Session is built on first use.
Session &session()
{
    static Session s;
    return s;
}

void Hold()
{
    Session &s = session();
    // Post-increment: only the first holder starts libburn. If initialization fails the count
    // still rises and count stays 0, so Count answers 0 drives until every holder has left.
    if (s.holders++ > 0)
        return;
    s.initialized = burn_initialize() != 0;
    if (!s.initialized)
        return;
    // Messages are collected for the error texts, never printed.
    burn_msgs_set_severities(const_cast<char *>("SORRY"), const_cast<char *>("NEVER"), const_cast<char *>("quorvane: "));
    int result = 0;
    // burn_drive_scan returns 0 while the scan is still running, so this polls every 10 ms until
    // it reports success (positive) or failure (negative).
    while ((result = burn_drive_scan(&s.infos, &s.count)) == 0)
        QThread::msleep(10);
    // After a failed scan Count answers 0 drives.
    if (result < 0 || !s.infos)
        s.count = 0;
}

void Unhold()
{
    Session &s = session();
    // An Unhold with no holders is ignored; only the last holder's call frees the drive list and
    // shuts libburn down.
    if (s.holders == 0 || --s.holders > 0)
        return;
    if (s.infos)
        burn_drive_info_free(s.infos);
    s.infos = nullptr;
    s.count = 0;
    if (s.initialized)
        burn_finish();
    s.initialized = false;
}

// The disc status once the drive has looked at its disc (a few seconds at most).
burn_disc_status SettledStatus(burn_drive *d)
{
    burn_disc_status status = burn_disc_get_status(d);
    // At most 50 polls 100 ms apart, so about 5 seconds; after that the status is returned as it
    // is, possibly still unready.
    for (int i = 0; i < 50 && status == BURN_DISC_UNREADY; ++i) {
        QThread::msleep(100);
        status = burn_disc_get_status(d);
    }
    return status;
}

// The oldest pending libburn complaint (its code and text), draining the queue.
QString PendingComplaint(long &code)
{
    char text[BURN_MSGS_MESSAGE_LEN] = {0};
    char severity[80] = {0};
    int errorCode = 0, osErrno = 0;
    QString first;
    // Takes every queued message at this severity or above so none is left for a later burn, but
    // keeps only the first one's text and code.
    while (burn_msgs_obtain(const_cast<char *>("SORRY"), &errorCode, text, &osErrno, severity) > 0) {
        if (first.isEmpty()) {
            first = QString::fromLocal8Bit(text).trimmed();
            code = errorCode;
        }
    }
    return first;
}

// Adds the WAV files' samples as audio tracks, padded to whole sectors and a
// short track with silence to 4 seconds.
// WAV samples are little-endian as libburn expects; it orders the bytes for
// the drive itself. Returns the path of a track that cannot be read, or "".
QString AddAudioTracks(burn_session *session, const QList<CdAudio::WavTrack> &tracks)
{
    for (const CdAudio::WavTrack &wav : tracks) {
        const int fd = ::open(QFile::encodeName(wav.path).constData(), O_RDONLY | O_CLOEXEC);
        // The source reads from the descriptor's current position, so the seek to the start of the
        // samples must succeed first.
        if (fd < 0 || ::lseek(fd, wav.dataOffset, SEEK_SET) != wav.dataOffset) {
            if (fd >= 0)
                ::close(fd);
            return wav.path;
        }
        burn_source *source = burn_fd_source_new(fd, -1, wav.dataBytes); // closes fd when freed
        burn_track *track = burn_track_create();
        // Example: 1 second of audio is 176400 bytes; TrackSectors gives 300 sectors (4 seconds),
        // so silence is 300 * 2352 - 176400 = 529200 bytes. For a track of 4 seconds or more only
        // the last sector's padding remains, which the pad flag (the 1) fills, so no tail is
        // passed.
        const qint64 silence = CdAudio::TrackSectors(wav.dataBytes) * CdAudio::kSectorBytes - wav.dataBytes;
        // The tail is silence after the samples; pad fills the last sector.
        burn_track_define_data(track, 0, CdAudio::IsShortTrack(wav.dataBytes) ? int(silence) : 0, 1, BURN_AUDIO);
        // 0 keeps the samples' byte order as given.
        burn_track_set_byte_swap(track, 0);
        const bool sourced = source && burn_track_set_source(track, source) == BURN_SOURCE_OK;
        // The track is added even when its source failed; the refusal that follows frees the whole
        // disc with it.
        burn_session_add_track(session, track, BURN_POS_END);
        burn_track_free(track); // the session keeps its own reference
        if (source)
            burn_source_free(source);
        if (!sourced)
            return wav.path;
    }
    return QString();
}

// One closed session written disc at once.
burn_write_opts *AudioWriteOptions(burn_drive *drive, bool simulate)
{
    // No power calibration, no further sessions (the disc is closed), buffer-underrun protection
    // on, session-at-once.
    burn_write_opts *opts = burn_write_opts_new(drive);
    burn_write_opts_set_perform_opc(opts, 0);
    burn_write_opts_set_multi(opts, 0);
    burn_write_opts_set_simulate(opts, simulate ? 1 : 0);
    burn_write_opts_set_underrun_proof(opts, 1);
    burn_write_opts_set_write_type(opts, BURN_WRITE_SAO, BURN_BLOCK_SAO);
    return opts;
}

// /proc/mounts writes blanks and other characters as octal escapes.
QString UnescapeMountField(const QByteArray &field)
{
    QByteArray out;
    for (qsizetype i = 0; i < field.size(); ++i) {
        // An escape is a backslash and three octal digits, such as "\040" for a blank, so three
        // more bytes must exist.
        if (field[i] == '\\' && i + 3 < field.size()) {
            bool ok = false;
            // When the three bytes are not octal digits, the backslash is copied as it stands.
            const int value = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                out.append(char(value));
                i += 3;
                continue;
            }
        }
        out.append(field[i]);
    }
    return QString::fromLocal8Bit(out);
}

} // namespace

LibburnDrives::LibburnDrives(QObject *parent)
    : QObject(parent)
{
    // The timer only runs while Burn's write is going.
    m_watch.setInterval(kWatchMs);
    connect(&m_watch, &QTimer::timeout, this, &LibburnDrives::Watch);
}

LibburnDrives::~LibburnDrives()
{
    if (m_burnDrive) {
        burn_drive_cancel(m_burnDrive);
        // Waits up to 600 × 100 ms, one minute, for the cancelled write to go idle before its disc
        // and options are freed.
        for (int i = 0; i < 600 && burn_drive_get_status(m_burnDrive, nullptr) != BURN_DRIVE_IDLE; ++i)
            QThread::msleep(100);
        FreeBurn();
    }
    // FreeBurn cleared the burn's drive, so Release can now drop this object's hold.
    Release();
}

int LibburnDrives::Count()
{
    // This object takes one hold on the shared session on its first call and keeps it until
    // Release.
    if (!m_holding) {
        Hold();
        m_holding = true;
    }
    return int(session().count);
}

burn_drive *LibburnDrives::Drive(int drive)
{
    // Going through Count means any drive query also triggers the first scan.
    if (drive < 0 || drive >= Count())
        return nullptr;
    return session().infos[drive].drive;
}

// The drive grabbed for one use; the caller releases it.
burn_drive *LibburnDrives::Grab(int drive, bool load)
{
    burn_drive *d = Drive(drive);
    // The drive a burn is using is refused, so queries during a burn answer empty instead of
    // grabbing it.
    if (!d || d == m_burnDrive)
        return nullptr;
    // burn_drive_grab reports success as 1; load asks it to load the disc first.
    return burn_drive_grab(d, load ? 1 : 0) == 1 ? d : nullptr;
}

QString LibburnDrives::Name(int drive)
{
    if (!Drive(drive))
        return QString();
    burn_drive_info &info = session().infos[drive];
    char adr[BURN_DRIVE_ADR_LEN] = {0};
    burn_drive_get_adr(&info, adr);
    // The outer trim drops the trailing blanks left when vendor or product is empty.
    return QStringLiteral("%1 %2 %3")
        .arg(QString::fromLocal8Bit(adr), QString::fromLatin1(info.vendor).trimmed(),
             QString::fromLatin1(info.product).trimmed())
        .trimmed();
}

QList<int> LibburnDrives::WriteSpeeds(int drive)
{
    QList<int> speeds;
    burn_drive *d = Grab(drive, false);
    if (!d)
        return speeds;
    burn_speed_descriptor *list = nullptr;
    // Speeds of 0 and duplicates are skipped; the list is freed even when none came back.
    if (burn_drive_get_speedlist(d, &list) > 0)
        for (burn_speed_descriptor *s = list; s; s = s->next)
            if (s->write_speed > 0 && !speeds.contains(s->write_speed))
                speeds << s->write_speed;
    burn_drive_free_speedlist(&list);
    burn_drive_release(d, 0);
    std::sort(speeds.begin(), speeds.end());
    return speeds;
}

qint64 LibburnDrives::Capacity(int drive)
{
    burn_drive *d = Grab(drive, false);
    if (!d)
        return 0;
    // A disc that is not blank answers 0 even when it has room left.
    const qint64 bytes = SettledStatus(d) == BURN_DISC_BLANK ? qint64(burn_disc_available_space(d, nullptr)) : 0;
    burn_drive_release(d, 0);
    return bytes;
}

QString LibburnDrives::State(int drive)
{
    burn_drive *d = Grab(drive, false);
    if (!d)
        return QStringLiteral("Drive not available");
    const burn_disc_status status = SettledStatus(d);
    int profile = 0;
    char profileName[80] = {0};
    burn_disc_get_profile(d, &profile, profileName);
    burn_drive_release(d, 0);
    // The status and profile are read before the release; no disc is reported first, then a wrong
    // medium, then a used disc.
    if (status == BURN_DISC_EMPTY || status == BURN_DISC_UNREADY)
        return QStringLiteral("No disc");
    if (profile != kCdR && profile != kCdRw)
        return QStringLiteral("Not a CD");
    if (status != BURN_DISC_BLANK)
        return QStringLiteral("Disc is not blank");
    return QString();
}

bool LibburnDrives::Eject(int drive)
{
    burn_drive *d = Grab(drive, false);
    if (!d)
        return false;
    // The 1 asks libburn to eject on release.
    burn_drive_release(d, 1);
    return true;
}

bool LibburnDrives::Load(int drive)
{
    burn_drive *d = Grab(drive, true);
    if (!d)
        return false;
    burn_drive_release(d, 0);
    return true;
}

QString LibburnDrives::MountPoint(int drive)
{
    if (!Drive(drive))
        return QString();
    char adr[BURN_DRIVE_ADR_LEN] = {0};
    burn_drive_get_adr(&session().infos[drive], adr);
    // canonicalFilePath resolves links, so the drive address and each mount source are compared as
    // real paths; it is empty when the device does not exist.
    const QString device = QFileInfo(QString::fromLocal8Bit(adr)).canonicalFilePath();
    QFile mounts(QStringLiteral("/proc/mounts"));
    if (device.isEmpty() || !mounts.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    // Fields are separated by single blanks: the mounted source first, then the mount point.
    for (const QByteArray &line : mounts.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() >= 2 && QFileInfo(UnescapeMountField(fields[0])).canonicalFilePath() == device)
            return UnescapeMountField(fields[1]);
    }
    return QString();
}

bool LibburnDrives::Burn(int drive, const QList<CdAudio::WavTrack> &tracks, int speedKBs, bool simulate, QString *why)
{
    auto refuse = [&](const QString &text) {
        if (why)
            *why = text;
        FreeBurn();
        return false;
    };
    // Checked before anything that could call refuse, whose FreeBurn would free the running burn's
    // objects.
    if (m_burnDrive) { // the burn going keeps its drive
        if (why)
            *why = QStringLiteral("A burn is already going.");
        return false;
    }
    burn_drive *d = Grab(drive, true);
    if (!d)
        return refuse(QStringLiteral("The drive cannot be used: it is busy or no longer there."));
    // Set at once so that any later refusal's FreeBurn releases the grabbed drive.
    m_burnDrive = d;
    // The 0 leaves the read speed to the drive.
    burn_drive_set_speed(d, 0, speedKBs);
    m_disc = burn_disc_create();
    // Frees this function's own session reference on every return.
    struct SessionRef
    {
        burn_session *s = burn_session_create();
        ~SessionRef() { burn_session_free(s); } // the disc keeps its own reference
    } session;
    burn_disc_add_session(m_disc, session.s, BURN_POS_END);
    if (const QString unread = AddAudioTracks(session.s, tracks); !unread.isEmpty())
        return refuse(QStringLiteral("Cannot read the track ") + unread);
    m_opts = AudioWriteOptions(d, simulate);
    char reasons[BURN_REASONS_LEN] = {0};
    // The 1 keeps the check silent; the reasons come back in the buffer.
    if (burn_precheck_write(m_opts, m_disc, reasons, 1) <= 0)
        return refuse(QStringLiteral("The drive refuses this burn: ") + QString::fromLocal8Bit(reasons).trimmed());
    // Reset so that the first tick counts as a change and the first track is announced.
    m_lastStatus = -1;
    m_lastTrack = 0;
    // Returns at once; libburn writes on its own thread while the timer polls.
    burn_disc_write(m_opts, m_disc);
    m_watch.start();
    return true;
}

void LibburnDrives::Watch()
{
    burn_progress p{};
    const burn_drive_status status = burn_drive_get_status(m_burnDrive, &p);
    // Phase signals fire once when a phase begins; progress fires on every tick while writing.
    const bool changed = int(status) != m_lastStatus;
    m_lastStatus = int(status);
    switch (status) {
    case BURN_DRIVE_IDLE:
        EndBurn();
        return;
    case BURN_DRIVE_WRITING_LEADIN:
    case BURN_DRIVE_WRITING_PREGAP:
        if (changed)
            emit cachingTrack();
        break;
    case BURN_DRIVE_WRITING: {
        // libburn counts tracks from 0, the signals from 1.
        const int track = p.track + 1;
        if (track != m_lastTrack) {
            m_lastTrack = track;
            emit writingTrack(track);
        }
        // Example: sector 1500 of 6000 gives 25; the result is clamped to 0–100 and is 0 while the
        // sector total is unknown.
        const int percent = p.sectors > 0 ? int(qBound<qint64>(0, qint64(p.sector) * 100 / p.sectors, qint64(100))) : 0;
        emit progress(percent, track);
        break;
    }
    case BURN_DRIVE_CLOSING_TRACK:
        // Names the track last announced by writingTrack.
        if (changed)
            emit closingTrack(m_lastTrack);
        break;
    case BURN_DRIVE_WRITING_LEADOUT:
    case BURN_DRIVE_CLOSING_SESSION:
        if (changed)
            emit closingSession();
        break;
    default:
        break;
    }
}

void LibburnDrives::EndBurn()
{
    m_watch.stop();
    // Read before FreeBurn releases the drive.
    const bool wroteWell = burn_drive_wrote_well(m_burnDrive) == 1;
    long code = 0;
    const QString complaint = PendingComplaint(code);
    FreeBurn();
    if (wroteWell)
        emit finished();
    else
        emit failed(code ? code : 1, complaint.isEmpty() ? QStringLiteral("The burn did not complete.") : complaint);
}

void LibburnDrives::FreeBurn()
{
    // Can be called twice: each pointer is cleared after it is freed.
    m_watch.stop();
    if (m_opts)
        burn_write_opts_free(m_opts);
    if (m_disc)
        burn_disc_free(m_disc);
    if (m_burnDrive)
        burn_drive_release(m_burnDrive, 0);
    m_opts = nullptr;
    m_disc = nullptr;
    m_burnDrive = nullptr;
}

void LibburnDrives::Cancel()
{
    // Only asks libburn to stop; the drive going idle later lets Watch and EndBurn report the
    // outcome.
    if (m_burnDrive)
        burn_drive_cancel(m_burnDrive);
}

void LibburnDrives::Release()
{
    // While a burn holds its drive, the hold stays.
    if (m_burnDrive || !m_holding)
        return;
    m_holding = false;
    Unhold();
}

// The meta-object code is built with this file rather than in the
// library's shared unit of it, so a program that never uses this class
// (the command-line converter) links neither it nor its device libraries.
#include "moc_LibburnDrives.cpp"

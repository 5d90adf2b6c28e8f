#include "burner/DiscImageWriter.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <unistd.h>

namespace {

constexpr qint64 kChunkSectors = 64;
constexpr long kCancelled = 125; // ECANCELED
const char *const kCancelledText = "Writing the disc image was cancelled.";

QString SystemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// A write failure: the system's error number and a text naming the file.
struct Failure
{
    long code = 0;
    QString text;
};

// One output file under a hidden temporary name beside its final name.
class TempOutput
{
public:
    explicit TempOutput(const QString &finalPath)
        : m_final(finalPath)
    {
        const QFileInfo info(finalPath);
        m_temp = info.absolutePath() + QStringLiteral("/.") + info.fileName()
                 + QStringLiteral(".%1.part").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    }
    ~TempOutput()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_renamed)
            ::unlink(QFile::encodeName(m_temp).constData());
    }

    bool open(Failure &f)
    {
        m_fd = ::open(QFile::encodeName(m_temp).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        return m_fd >= 0
               || fail(f, QStringLiteral("Cannot create the disc image in ") + QFileInfo(m_final).absolutePath());
    }
    bool write(const char *data, qint64 size, Failure &f)
    {
        while (size > 0) {
            const ssize_t n = ::write(m_fd, data, size_t(size));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return fail(f, QStringLiteral("Cannot write the disc image ") + m_final);
            data += n;
            size -= n;
        }
        return true;
    }
    // Flushes to the disc and closes; the temporary name stays until rename().
    bool close(Failure &f)
    {
        const bool synced = ::fsync(m_fd) == 0;
        const int syncError = errno;
        const bool closed = ::close(m_fd) == 0;
        m_fd = -1;
        if (!synced)
            errno = syncError;
        return (synced && closed) || fail(f, QStringLiteral("Cannot write the disc image ") + m_final);
    }
    // Replaces the final name (a symbolic link there is replaced, never written through).
    bool rename(Failure &f)
    {
        if (::rename(QFile::encodeName(m_temp).constData(), QFile::encodeName(m_final).constData()) != 0)
            return fail(f, QStringLiteral("Cannot name the disc image ") + m_final);
        m_renamed = true;
        return true;
    }

private:
    bool fail(Failure &f, const QString &what)
    {
        const int error = errno;
        f = {error, what + QStringLiteral(": ") + SystemText(error)};
        return false;
    }

    QString m_final;
    QString m_temp;
    int m_fd = -1;
    bool m_renamed = false;
};

// Copies a track's samples into the image and pads them with silence to the
// end of the last sector, and a short track to 4 seconds; `percent` hears each new whole percentage.
bool CopyTrack(TempOutput &bin, const CdAudio::WavTrack &wav, const std::atomic<bool> &cancel,
               const std::function<void(int)> &percent, Failure &failure)
{
    QFile in(wav.path);
    if (!in.open(QIODevice::ReadOnly) || !in.seek(wav.dataOffset)) {
        failure = {EIO, QStringLiteral("Cannot read the track ") + wav.path + QStringLiteral(": ") + in.errorString()};
        return false;
    }
    const qint64 padded = CdAudio::TrackSectors(wav.dataBytes) * CdAudio::kSectorBytes;
    int shown = -1;
    for (qint64 done = 0; done < padded;) {
        if (cancel) {
            failure = {kCancelled, QString::fromLatin1(kCancelledText)};
            return false;
        }
        const qint64 want = qMin(kChunkSectors * CdAudio::kSectorBytes, padded - done);
        const qint64 fromFile = qBound<qint64>(0, wav.dataBytes - done, want);
        QByteArray buffer = in.read(fromFile);
        if (buffer.size() != fromFile) {
            failure = {EIO, QStringLiteral("The track ") + wav.path + QStringLiteral(" ended before its sound data did.")};
            return false;
        }
        buffer.append(QByteArray(want - fromFile, '\0')); // silence up to the track's end
        if (!bin.write(buffer.constData(), buffer.size(), failure))
            return false;
        done += want;
        if (const int p = int(done * 100 / padded); p != shown)
            percent(shown = p);
    }
    return true;
}

} // namespace

DiscImageWriter::DiscImageWriter(QObject *parent)
    : QObject(parent)
{
}

DiscImageWriter::~DiscImageWriter()
{
    m_cancel = true;
    Join();
}

void DiscImageWriter::Join()
{
    if (m_thread.joinable())
        m_thread.join();
}

bool DiscImageWriter::Start(const QList<CdAudio::WavTrack> &tracks, const QString &basePath)
{
    if (m_writing)
        return false;
    Join();
    m_cancel = false;
    m_writing = true;
    m_thread = std::thread([this, tracks, basePath] { Run(tracks, basePath); });
    return true;
}

void DiscImageWriter::Cancel()
{
    m_cancel = true;
}

void DiscImageWriter::Run(QList<CdAudio::WavTrack> tracks, QString basePath)
{
    Failure failure;
    // The temporary files are gone before the end is reported.
    const bool written = WriteImage(tracks, basePath, failure.code, failure.text);
    QMetaObject::invokeMethod(this, [this, written, failure] {
        m_writing = false;
        if (written)
            emit finished();
        else
            emit failed(failure.code, failure.text);
    }, Qt::QueuedConnection);
}

bool DiscImageWriter::WriteImage(const QList<CdAudio::WavTrack> &tracks, const QString &basePath, long &code, QString &text)
{
    auto post = [this](auto fn) { QMetaObject::invokeMethod(this, fn, Qt::QueuedConnection); };
    Failure failure;
    auto fail = [&] {
        code = failure.code;
        text = failure.text;
        return false;
    };
    const QString binPath = basePath + QStringLiteral(".bin");
    const QString cuePath = basePath + QStringLiteral(".cue");
    TempOutput bin(binPath), cue(cuePath);
    if (!bin.open(failure))
        return fail();

    QList<qint64> sectors;
    for (qsizetype t = 0; t < tracks.size(); ++t) {
        const int track = int(t + 1);
        post([this, track] { emit trackStarted(track); });
        const auto percent = [&](int p) { post([this, p, track] { emit progress(p, track); }); };
        if (!CopyTrack(bin, tracks[t], m_cancel, percent, failure))
            return fail();
        sectors << CdAudio::TrackSectors(tracks[t].dataBytes);
        post([this, track] { emit trackClosed(track); });
    }
    post([this] { emit closingImage(); });
    const QByteArray sheet = CdAudio::CueSheet(QFileInfo(binPath).fileName(), sectors).toUtf8();
    if (!bin.close(failure) || !cue.open(failure) || !cue.write(sheet.constData(), sheet.size(), failure)
        || !cue.close(failure))
        return fail();
    if (m_cancel) {
        failure = {kCancelled, QString::fromLatin1(kCancelledText)};
        return fail();
    }
    if (!bin.rename(failure))
        return fail();
    if (!cue.rename(failure)) {
        ::unlink(QFile::encodeName(binPath).constData()); // no image without its cue sheet
        return fail();
    }
    return true;
}

// The meta-object code is built with this file rather than in the
// library's shared unit of it, so a program that never uses this class
// (the command-line converter) links neither it nor its device libraries.
#include "moc_DiscImageWriter.cpp"

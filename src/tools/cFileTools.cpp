/*
 * Copies files byte for byte into one destination: a list of sources joined in order (JoinFiles),
 * or a single file (CopyFile). Both calls reset the abort flag, check their inputs, fix the chunk
 * size through prepare, and open the destination truncated and unbuffered. They then run copyOne
 * for each source and end in finish. copyOne turns all-zero chunks into seeks, and finish extends
 * the file over a trailing hole. Read and write failures are reported through failIo.
 */
#include "tools/cFileTools.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Chunk size used when setBufferSize was never called or was given zero or less.
constexpr qint32 kDefaultChunk = 8192;

// Gives the whole percent of done over size, and a size of zero or less counts as finished.
// Example: 1 of 8 bytes is 12.5, which gives 12.
qint32 PercentOf(qint64 done, qint64 size)
{
    // Halves go to the even whole number.
    return size <= 0 ? 100 : qint32(std::nearbyint(100.0 * double(done) / double(size)));
}

bool AllZero(const char *data, qint64 length)
{
    for (qint64 i = 0; i < length; ++i)
        if (data[i] != 0)
            return false;
    return true;
}

} // namespace

cFileTools::cFileTools(QObject *parent)
    : QObject(parent)
{
}

cFileTools::~cFileTools() = default;

// The checks before any file is opened; false when the call ends here.
bool cFileTools::prepare()
{
    if (m_bufferSize <= 0) {
        emit Error(BufferSizeNotSet, QStringLiteral("Buffer size has not set. Set to 8192"));
        m_bufferSize = kDefaultChunk;
    }
    // copyOne sizes its buffer from m_chunk, so this must run before any copy.
    m_chunk = m_bufferSize;
    return true;
}

qint32 cFileTools::openDestination(QFile &destination, const QString &path)
{
    destination.setFileName(path);
    if (destination.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        return Completed;
    emit Error(DestinationNotOpened, QStringLiteral("Cannot open detination file:") + QString::number(errno));
    return DestinationNotOpened;
}

void cFileTools::failIo(const QFile &file, int error)
{
    // A nonzero errno gives its system text and is itself the emitted error number. With errno at
    // zero, the QFile error text is used under NoDestination.
    const QString reason = error != 0 ? QString::fromLocal8Bit(std::strerror(error)) : file.errorString();
    emit Error(error != 0 ? error : NoDestination, reason + QStringLiteral(": ") + file.fileName());
}

// Copies one opened source to the destination in chunks, letting pending
// events run before each. Chunks of zeros become holes in the destination,
// so large sparse sources stay quick and small on disk.
cFileTools::Copied cFileTools::copyOne(QFile &source, QFile &destination, qint32 number, bool join)
{
    const qint64 size = source.size();
    std::vector<char> buffer(static_cast<size_t>(m_chunk));
    qint64 done = 0;
    // processEvents can run a slot that deletes this object, and the guard lets the loop stop
    // without touching members afterwards.
    QPointer<cFileTools> alive(this);
    while (done < size && !m_abort) {
        QCoreApplication::processEvents();
        if (!alive)
            return Copied::Failed;
        if (m_abort)
            break;
        // The last chunk is cut down to what remains: 20000 bytes with 8192-byte chunks are read
        // as 8192, 8192 and 3616.
        const qint64 wanted = qMin<qint64>(m_chunk, size - done);
        errno = 0;
        const qint64 got = source.read(buffer.data(), wanted);
        if (got < 0) {
            failIo(source, errno);
            return Copied::Failed;
        }
        if (got == 0)
            break; // the source shrank while it was copied: what it still holds is written
        errno = 0;
        // The seek is tried only for an all-zero chunk. If it fails, the zeros are written
        // instead.
        const bool hole = AllZero(buffer.data(), got) && destination.seek(destination.pos() + got);
        if (!hole && destination.write(buffer.data(), got) != got) {
            failIo(destination, errno);
            return Copied::Failed;
        }
        done += got;
        // The percent is taken against the size read before the loop. The loop also stops at that
        // size, so bytes appended during the copy are left out.
        const qint32 percent = PercentOf(done, size);
        if (join)
            emit ProgressFileJoin(source.fileName(), number, percent, done);
        else
            emit ProgressFileCopy(source.fileName(), percent, done);
    }
    return Copied::Whole;
}

qint32 cFileTools::JoinFiles()
{
    m_abort = false;
    if (m_destination.isEmpty()) {
        emit Error(NoDestination, QStringLiteral("Destination file is not deaclered"));
        return NoDestination;
    }
    if (m_sources.isEmpty()) {
        emit Error(NothingToJoin, QStringLiteral("Nothing to join"));
        return NothingToJoin;
    }
    prepare();
    QFile destination;
    if (const qint32 status = openDestination(destination, m_destination); status != Completed)
        return status;
    const qsizetype count = m_sources.size();
    for (qsizetype i = 0; i < count; ++i) {
        QFile source(m_sources.at(i));
        if (!source.open(QIODevice::ReadOnly)) {
            emit Error(SourceNotOpened, QStringLiteral("Cannot open source file:-1"));
            return SourceNotOpened;
        }
        if (m_abort)
            continue; // later sources are opened and closed, nothing more is copied
        if (copyOne(source, destination, qint32(i + 1), true) == Copied::Failed)
            return NoDestination;
    }
    return finish(destination);
}

qint32 cFileTools::CopyFile(const QString &sSource, const QString &sDestination)
{
    m_abort = false;
    if (sDestination.isEmpty()) {
        emit Error(NoDestination, QStringLiteral("Destination file is not deaclered"));
        return NoDestination;
    }
    prepare();
    QFile destination;
    if (const qint32 status = openDestination(destination, sDestination); status != Completed)
        return status;
    // The destination is opened and truncated before the source is checked, so a source that
    // cannot be opened still leaves an empty destination.
    QFile source(sSource);
    if (!source.open(QIODevice::ReadOnly)) {
        emit Error(SourceNotOpened, QStringLiteral("Cannot open source file:-1"));
        return SourceNotOpened;
    }
    if (copyOne(source, destination, 1, false) == Copied::Failed)
        return NoDestination;
    return finish(destination);
}

// Closes the destination (its size covering a trailing hole), then Aborted
// when the copy was stopped, then Done.
qint32 cFileTools::finish(QFile &destination)
{
    errno = 0;
    // Zeros skipped at the end leave pos beyond the size. Example: 10000 bytes whose last 1808 are
    // zero, in 8192-byte chunks, end with size 8192 and pos 10000, and resize makes the file 10000
    // bytes.
    if (destination.size() < destination.pos() && !destination.resize(destination.pos())) {
        failIo(destination, errno);
        return NoDestination;
    }
    destination.close();
    if (m_abort)
        emit Aborted();
    emit Done();
    return Completed;
}

#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QFile;

// Joins files byte for byte into one destination file, in chunks, or copies
// one file the same way. Between chunks the event loop runs its pending
// events, so a window stays responsive and Abort gets through; the events
// reach their receivers while JoinFiles is still running (Done included).
// Sizes and positions are 64-bit, so sources of 2 GiB and more join
// correctly; file numbers and percentages stay 32-bit.
class cFileTools : public QObject
{
    Q_OBJECT

public:
    // Status codes of JoinFiles and CopyFile.
    enum Status : qint32 {
        Completed = 0,          // also when aborted
        NoDestination = -1,     // no destination, or a failing read or write
        NothingToJoin = -2,
        BufferSizeNotSet = -3,  // a warning only: 8192-byte chunks are used
        DestinationNotOpened = -4,
        SourceNotOpened = -5,
    };

    explicit cFileTools(QObject *parent = nullptr);
    ~cFileTools() override;

    void setDestinationFile(const QString &sVal) { m_destination = sVal; } // DestinationFile
    void setBufferSize(qint32 lVal) { m_bufferSize = lVal; }               // BufferSize
    // Appends a source; whether it exists is found out by JoinFiles.
    void FilesAdd(const QString &sFileName) { m_sources << sFileName; }
    qint32 FilesCounter() const { return qint32(m_sources.size()); }

    qint32 JoinFiles();
    qint32 CopyFile(const QString &sSource, const QString &sDestination);
    // Stops the copy at the next chunk boundary.
    void Abort() { m_abort = true; }

signals:
    // After every chunk: the source's path, its 1-based number, the share of
    // it done (0..100) and its bytes done.
    void ProgressFileJoin(const QString &sFile, qint32 lFile, qint32 lPercent, qint64 lPosition);
    void Done();
    void Aborted();
    void Error(qint32 lErrNum, const QString &sErrDescription);
    void ProgressFileCopy(const QString &sFile, qint32 lPercent, qint64 lPosition);

private:
    enum class Copied { Whole, Failed };
    bool prepare();
    qint32 openDestination(QFile &destination, const QString &path);
    Copied copyOne(QFile &source, QFile &destination, qint32 number, bool join);
    void failIo(const QFile &file, int error);
    qint32 finish(QFile &destination);

    QStringList m_sources;
    QString m_destination;
    qint32 m_bufferSize = 0;
    qint32 m_chunk = 0;
    bool m_abort = false;
};

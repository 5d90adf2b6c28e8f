/*
 * Decides where recordings go and how their files reach the destination. A Target has StagedOutput
 * write the file under a temporary name beside the destination; commit then moves it onto the
 * destination, keepUnfinished moves it to a free "unfinished" name beside it, or discard removes
 * it. m_moved records that the temporary file is already gone, so discard leaves a moved file
 * alone.
 */
#include "capture/CaptureFiles.h"

#include "base/AppPaths.h"
#include "base/AtomicFile.h"
#include "base/NoReplaceMove.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace CaptureFiles {

AddCheck CheckRecordedFile(const QString &path)
{
    const QFileInfo info(path);
    // An empty path, a missing file or anything that is not a regular file, such as a folder, is
    // Missing.
    if (path.isEmpty() || !info.isFile())
        return AddCheck::Missing;
    if (info.size() <= 64)
        return AddCheck::Empty;
    return AddCheck::Ok;
}

QString DefaultWavePath()
{
    QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    // An empty music location, or one that cannot be created, falls back to the home folder.
    if (music.isEmpty() || !QDir().mkpath(music))
        music = AppPaths::homeFolder();
    return AppPaths::withTrailingSeparator(music) + QStringLiteral("wave_file.wav");
}

Target::Target(const QString &destination)
    : m_destination(destination)
    , m_staged(QFile::encodeName(destination).toStdString())
{
}

Target::~Target() = default;

QString Target::temporaryPath() const
{
    return QFile::decodeName(QByteArray::fromStdString(m_staged.temporaryPath()));
}

bool Target::commit(QString *error)
{
    // A file replaced keeps its permissions, as when it was written over.
    struct stat old{};
    // Only a regular file's mode bits, masked with 07777, are copied; a new destination keeps the
    // staged file's own mode.
    if (::stat(QFile::encodeName(m_destination).constData(), &old) == 0 && S_ISREG(old.st_mode))
        ::chmod(m_staged.temporaryPath().c_str(), old.st_mode & 07777);
    std::string why;
    // The user chose this name, and agreed to replace a file there: the
    // recording replaces whatever is there, whole.
    if (m_staged.commit(true, &why) != ffmpeg::StagedOutput::Commit::Done) {
        if (!error)
            return false;
        // The file is gone with its folder when that was removed or
        // replaced meanwhile.
        if (!QFileInfo::exists(temporaryPath()))
            *error = QStringLiteral("Could not save %1: its folder was removed or replaced meanwhile.").arg(m_destination);
        else
            *error = QString::fromLocal8Bit(QByteArray::fromStdString(why));
        return false;
    }
    m_moved = true;
    return true;
}

// /music/take.wav gives "/music/take (unfinished).wav" for n = 1 and "/music/take (unfinished
// 3).wav" for n = 3. completeBaseName keeps inner dots, so a.b.avi gives "a.b (unfinished).avi"; a
// name with no suffix gets the mark at its end.
QString UnfinishedName(const QString &destination, int n)
{
    const QFileInfo info(destination);
    const QString mark = n <= 1 ? QStringLiteral(" (unfinished)") : QStringLiteral(" (unfinished %1)").arg(n);
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    const QString base = info.suffix().isEmpty() ? info.fileName() : info.completeBaseName();
    return AppPaths::withTrailingSeparator(info.absolutePath()) + base + mark + suffix;
}

QString Target::keepUnfinished(QString *error)
{
    const QByteArray temporary = QByteArray::fromStdString(m_staged.temporaryPath());
    int why = 0;
    // Names 1 to 100 are tried, each moved without replacing. Only EEXIST moves on to the next
    // name; any other error stops at once. All 100 taken gives empty with EEXIST's reason.
    for (int n = 1; n <= 100; ++n) {
        const QString kept = UnfinishedName(m_destination, n);
        const QByteArray name = QFile::encodeName(kept);
        why = MoveWithoutReplacing(temporary.constData(), name.constData());
        if (why == 0) {
            m_moved = true;
            return kept;
        }
        if (why != EEXIST)
            break;
    }
    if (error)
        *error = QStringLiteral("Could not keep the unfinished recording beside %1: %2.")
                     .arg(m_destination, SaveResult::reasonOf(why));
    return QString();
}

void Target::discard()
{
    if (!m_moved)
        m_staged.discard();
}

} // namespace CaptureFiles

#include "capture/CaptureFiles.h"

#include "base/AppPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace CaptureFiles {

AddCheck CheckRecordedFile(const QString &path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile())
        return AddCheck::Missing;
    if (info.size() <= 64)
        return AddCheck::Empty;
    return AddCheck::Ok;
}

QString DefaultWavePath()
{
    QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    if (music.isEmpty() || !QDir().mkpath(music))
        music = AppPaths::homeFolder();
    return AppPaths::withTrailingSeparator(music) + QStringLiteral("wave_file.wav");
}

} // namespace CaptureFiles

/*
 * Builds the row a newly added file gets in an items list from its path and the engine's details
 * of the file it opened last. Helpers clean a file name, spot a path already listed and drop paths
 * that are not non-empty files. NewItemRow draws on GetFileInfo, getLegaName and SizeText, so it
 * belongs right after the engine has opened that path.
 */
#include "lists/AddingFiles.h"

#include "engine/MediaEngine.h"
#include "lists/ItemFormats.h"
#include "lists/ItemsGrid.h"
#include "options/OptionsRecord.h"

#include <QFileInfo>

ItemTags NewItemTags(const OptionsRecord &options)
{
    return ItemTags{options.sTagTitle, options.sTagAuthor, options.sTagComment};
}

ItemRow NewItemRow(const QString &path, const MediaEngine &engine, const ItemTags &tags)
{
    ItemRow item;
    item.incIcon = ItemIcon::Marked;
    // A non-empty codec, frame rate or resolution makes the row a video item; otherwise it gets
    // the audio icon.
    const bool video = !engine.InfoVideoCodec.isEmpty() || !engine.InfoVideoFPS.isEmpty()
                       || !engine.InfoVideoResolution.isEmpty();
    item.typeIcon = video ? ItemIcon::Video : ItemIcon::Audio;
    item[ItemCol::File] = getLegaName(QFileInfo(path).fileName());
    item[ItemCol::Time] = engine.InfoDuration;
    // The size is read from disk at call time; for example, 2048 bytes shows as "2.00 KB".
    item[ItemCol::Size] = SizeText(double(QFileInfo(path).size()));
    item[ItemCol::Source] = path;
    item[ItemCol::Range] = QStringLiteral("All");
    item[ItemCol::RangeAll] = QStringLiteral("1");
    item[ItemCol::FileInfo] = GetFileInfo(engine);
    item[ItemCol::TagTitle] = tags.title;
    item[ItemCol::TagAuth] = tags.author;
    item[ItemCol::TagComment] = tags.comment;
    item[ItemCol::VideoCodec] = engine.InfoVideoCodec;
    item[ItemCol::VideoResolution] = engine.InfoVideoResolution;
    item[ItemCol::VideoFps] = engine.InfoVideoFPS;
    item[ItemCol::VideoBitrate] = engine.InfoBitrate;
    item[ItemCol::AudioCodec] = engine.InfoAudioCodec;
    item[ItemCol::AudioSample] = engine.InfoAudioSample;
    item[ItemCol::AudioBitrate] = engine.InfoAudioBitrate;
    item[ItemCol::AudioChannels] = QString::number(engine.InfoAudioChannels);
    item[ItemCol::Percent] = QStringLiteral("0");
    return item;
}

QString GetFileInfo(const MediaEngine &engine)
{
    // The two lines are joined by CR LF. A channel count of 2 shows STEREO, and any other count, 6
    // or 0 included, shows MONO.
    return QStringLiteral("Video: ") + engine.InfoVideoCodec + QStringLiteral(", ") + engine.InfoVideoResolution
           + QStringLiteral(", ") + engine.InfoVideoFPS + QStringLiteral("\r\nAudio: ") + engine.InfoAudioCodec
           + QStringLiteral(", ") + engine.InfoAudioSample + QStringLiteral(", ") + engine.InfoAudioBitrate
           + QStringLiteral(", ") + (engine.InfoAudioChannels == 2 ? QStringLiteral("STEREO") : QStringLiteral("MONO"));
}

QString getLegaName(const QString &sPath)
{
    QString name = sPath;
    // Example: "a:b:c" becomes "ab:c", since each character is removed only once.
    for (const QChar c : {u':', u'?', u'<', u'>', u'\\', u'/', u'*', u'|'}) {
        const int at = name.indexOf(c);
        if (at >= 0)
            name.remove(at, 1);
    }
    return name;
}

bool IsAlreadyInList(const ItemsGrid &grid, const QString &sPath)
{
    // Row numbers are 1-based, and the comparison is exact and case-sensitive.
    for (int row = 1; row <= grid.Rows(); ++row)
        if (grid.model()->CellText(row, ItemCol::Source) == sPath)
            return true;
    return false;
}

QStringList ExistingNonEmptyFiles(const QStringList &paths)
{
    QStringList kept;
    for (const QString &path : paths) {
        const QFileInfo info(path);
        if (info.isFile() && info.size() > 0)
            kept << path;
    }
    return kept;
}

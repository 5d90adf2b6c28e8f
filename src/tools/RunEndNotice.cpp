/*
 * Builds the desktop notice texts for the end of a converter, joiner, splitter or burner run, from
 * the run's tally or the burner's end record. Each body first picks the aborted or finished
 * wording, then adds counts pluralised by Count.
 */
#include "tools/RunEndNotice.h"

#include <QFileInfo>

namespace {

// Only exactly 1 takes the singular: 0 gives "0 items", 2 gives "2 items".
QString Count(int n, const QString &one, const QString &many)
{
    return QStringLiteral("%1 %2").arg(n).arg(n == 1 ? one : many);
}

} // namespace

QString RunEndNoticeBody(const RunTally &tally)
{
    // Items with warnings count as converted: done 2 and warned 1 give "3 items converted".
    const int converted = tally.done + tally.warned;
    return (tally.runAborted ? QStringLiteral("Conversion aborted: ") : QStringLiteral("Conversion finished: "))
           + QStringLiteral("%1 converted, %2 failed.")
                 .arg(Count(converted, QStringLiteral("item"), QStringLiteral("items")))
                 .arg(tally.failed);
}

QString JoinEndNoticeBody(const RunTally &tally, const QString &finalFile)
{
    // Abort is checked first, so an aborted join never reports a file, even one already made.
    if (tally.runAborted)
        return QStringLiteral("Join aborted.");
    if (!finalFile.isEmpty())
        return QStringLiteral("Join finished: ") + QFileInfo(finalFile).fileName() + QLatin1Char('.');
    // A skipped final job with no failure means the existing file was kept; skipped with a failure
    // falls through to the failure text.
    if (tally.skipped > 0 && tally.failed == 0)
        return QStringLiteral("Join ended: the joined file existed and was kept.");
    return QStringLiteral("Join failed: no joined file was made.");
}

QString SplitEndNoticeBody(const RunTally &tally)
{
    return (tally.runAborted ? QStringLiteral("Split aborted: ") : QStringLiteral("Split finished: "))
           + QStringLiteral("%1 written, %2 failed.")
                 .arg(Count(tally.done + tally.warned, QStringLiteral("part"), QStringLiteral("parts")))
                 .arg(tally.failed);
}

QString BurnEndNoticeBody(const BurnerRun::End &end)
{
    const QString tracks = Count(end.tracks, QStringLiteral("track"), QStringLiteral("tracks"));
    switch (end.how) {
    case BurnerRun::End::How::Burnt:
        if (!end.imagePath.isEmpty())
            return QStringLiteral("Disc image written: %1 in %2.cue.").arg(tracks, QFileInfo(end.imagePath).fileName());
        return QStringLiteral("Audio CD burnt: %1.").arg(tracks);
    case BurnerRun::End::How::Failed:
        return QStringLiteral("Burn failed: ") + end.reason;
    case BurnerRun::End::How::Aborted:
        return QStringLiteral("Burn aborted.");
    case BurnerRun::End::How::NothingToBurn:
        break;
    }
    // Reached only by NothingToBurn, which breaks out of the switch.
    return QStringLiteral("Nothing was burnt: no track could be made.");
}

QString BurnEndNoticeFolder(const BurnerRun::End &end)
{
    // An empty folder tells the caller there is nothing to open.
    if (end.how != BurnerRun::End::How::Burnt || end.imagePath.isEmpty())
        return QString();
    return QFileInfo(end.imagePath).absolutePath();
}

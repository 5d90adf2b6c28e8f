/*
 * Joins the creator's video grid and effects list. The script text comes from the videos' source
 * paths in row order, the effect lines and the AudioDubEx flag, and saving writes that text.
 * Removing, moving and storing rows act on the two lists and then reselect a row with
 * RowAfterRemoval.
 */
#include "effects/EffectsCreator.h"

#include "effects/EffectLines.h"

EffectsCreator::EffectsCreator(QObject *parent)
    : QObject(parent)
{
    m_videos.setObjectName(QStringLiteral("videoList"));
}

QStringList EffectsCreator::VideoPaths() const
{
    QStringList paths;
    for (int row = 1; row <= m_videos.Rows(); ++row)
        paths << m_videos.model()->CellText(row, ItemCol::Source);
    return paths;
}

QString EffectsCreator::CreateAVS() const
{
    return AvsScript::CreateAVS(VideoPaths(), m_effects.Lines(), g_bAudioDubEx);
}

SaveResult EffectsCreator::SaveScript(const QString &path) const
{
    return AvsScript::WriteScriptFile(path, CreateAVS());
}

void EffectsCreator::RemoveVideos()
{
    const QList<int> rows = m_videos.SelectedRows();
    if (!rows.isEmpty())
        m_videos.RemoveSelectedItems();
    // With nothing selected the start is 0, which gives row 1 if rows remain; removing rows 4 and
    // 5 of 5 leaves 3 and selects min(4, 3) = 3.
    const int select = RowAfterRemoval(rows.isEmpty() ? 0 : rows.first(), m_videos.Rows());
    m_videos.SelectRow(select);
}

void EffectsCreator::RemoveEffects()
{
    m_effects.RemoveSelected();
}

bool EffectsCreator::MoveVideoUp()
{
    return m_videos.Rows() > 0 && m_videos.MoveUp();
}

bool EffectsCreator::MoveVideoDown()
{
    return m_videos.Rows() > 0 && m_videos.MoveDown();
}

void EffectsCreator::StoreEffect(const QString &line, int icon, bool edit)
{
    if (edit) {
        // With no row selected SelectedRow gives 0, which SetRow rejects, so nothing changes.
        m_effects.SetRow(m_effects.SelectedRow(), line, icon);
        return;
    }
    m_effects.SelectRow(m_effects.AddRow(line, icon));
}

void EffectsCreator::SetEffects(const QStringList &lines)
{
    m_effects.Clear();
    for (const QString &line : lines)
        m_effects.AddRow(line, GetIconEffectIdByName(line));
}

#include "effects/EffectsCreator.h"

#include "effects/EffectLines.h"

cEffectsCreator::cEffectsCreator(QObject *parent)
    : QObject(parent)
{
    m_videos.setObjectName(QStringLiteral("videoList"));
}

QStringList cEffectsCreator::VideoPaths() const
{
    QStringList paths;
    for (int row = 1; row <= m_videos.Rows(); ++row)
        paths << m_videos.model()->CellText(row, ItemCol::Source);
    return paths;
}

QString cEffectsCreator::CreateAVS() const
{
    return AvsScript::CreateAVS(VideoPaths(), m_effects.Lines(), g_bAudioDubEx);
}

SaveResult cEffectsCreator::SaveScript(const QString &path) const
{
    return AvsScript::WriteScriptFile(path, CreateAVS());
}

void cEffectsCreator::RemoveVideos()
{
    const QList<int> rows = m_videos.SelectedRows();
    if (!rows.isEmpty())
        m_videos.RemoveSelectedItems();
    const int select = RowAfterRemoval(rows.isEmpty() ? 0 : rows.first(), m_videos.Rows());
    m_videos.SelectRow(select);
}

void cEffectsCreator::RemoveEffects()
{
    m_effects.RemoveSelected();
}

bool cEffectsCreator::MoveVideoUp()
{
    return m_videos.Rows() > 0 && m_videos.MoveUp();
}

bool cEffectsCreator::MoveVideoDown()
{
    return m_videos.Rows() > 0 && m_videos.MoveDown();
}

void cEffectsCreator::StoreEffect(const QString &line, int icon, bool edit)
{
    if (edit) {
        m_effects.SetRow(m_effects.SelectedRow(), line, icon);
        return;
    }
    m_effects.SelectRow(m_effects.AddRow(line, icon));
}

void cEffectsCreator::SetEffects(const QStringList &lines)
{
    m_effects.Clear();
    for (const QString &line : lines)
        m_effects.AddRow(line, GetIconEffectIdByName(line));
}

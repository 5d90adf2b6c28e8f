#pragma once

#include "effects/AvsScript.h"
#include "effects/EffectsList.h"
#include "lists/ItemsGrid.h"

#include <QObject>
#include <QStringList>

// What the effects script creator holds and decides without its window:
// the video list (an items grid without a list file, filled by the
// add-files routine like the main grid), the effects list, the AudioDubEx
// choice, the script text of the two lists and the list commands.
class EffectsCreator : public QObject
{
    Q_OBJECT

public:
    explicit EffectsCreator(QObject *parent = nullptr);

    ItemsGrid *videos() { return &m_videos; }
    EffectsList *effects() { return &m_effects; }

    // Set by the effects window from its "AudioDubEx" box; chooses the
    // script's return line.
    bool g_bAudioDubEx = false;

    // The full source paths of the video rows (column 8), in row order.
    QStringList VideoPaths() const;
    // The script text of the two lists.
    QString CreateAVS() const;
    // Writes the script text to the file.
    SaveResult SaveScript(const QString &path) const;

    // Removes the selected rows of a list; the selection moves as the
    // effects list's RemoveSelected says.
    void RemoveVideos();
    void RemoveEffects();
    // Exchange the selected video row with the row above or below; false
    // (nothing moves) on the first or last row or an empty list.
    bool MoveVideoUp();
    bool MoveVideoDown();

    // Stores a line from the effects window: into the selected row when
    // editing (nothing when no row is selected), else as a new last row,
    // which becomes the selected row.
    void StoreEffect(const QString &line, int icon, bool edit);
    // Replaces the effects list with these lines, icons by
    // GetIconEffectIdByName.
    void SetEffects(const QStringList &lines);

private:
    ItemsGrid m_videos;
    EffectsList m_effects;
};

/*
 * Drives the preview panel through one of two players, chosen afresh on every call by
 * systemMode(): the movie player widget laid over the video area, or a PlaybackObject that draws
 * into the area itself. Play, Pause, Stop, seeking and Space each branch on the mode, and starting
 * in one mode first stops the other. Timer3 polls the movie player's position, while Timer1 polls
 * the playback object's position and length and Timer2 runs its frame work. All three feed the
 * slider and labels, and none of them moves the slider while the user holds it.
 */
#include "lists/ui/PreviewPlayer.h"

#include "lists/ItemFormats.h"
#include "lists/ItemsGrid.h"
#include "options/OptionsRecord.h"
#include "player/ui/PlaybackObject.h"
#include "player/ui/SeekSlider.h"
#include "player/ui/cMoviePlayer.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QSlider>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <cmath>

namespace {

// Returns a named timer owned by parent that is not yet started; the caller connects it and starts
// it.
QTimer *playerTimer(const char *name, int interval, QObject *parent)
{
    auto *timer = new QTimer(parent);
    timer->setObjectName(QLatin1String(name));
    timer->setInterval(interval);
    return timer;
}

} // namespace

PreviewPlayer::PreviewPlayer(const PreviewPlayerParts &parts, QObject *parent)
    : QObject(parent)
    , m_parts(parts)
{
    // The movie player is a child of the panel, placed exactly over picScreen and hidden until
    // showScreen(true) shows it in the area's place.
    cMoviePlayer1 = new cMoviePlayer(m_parts.panel);
    cMoviePlayer1->setGeometry(m_parts.picScreen->geometry());
    cMoviePlayer1->hide();
    Timer1 = playerTimer("Timer1", 500, this);
    // Timer2 fires as often as the event loop allows, for as long as built-in playback runs.
    Timer2 = playerTimer("Timer2", 1, this);
    Timer3 = playerTimer("Timer3", 300, this);
    connect(Timer1, &QTimer::timeout, this, &PreviewPlayer::Timer1_Timer);
    connect(Timer2, &QTimer::timeout, this, &PreviewPlayer::Timer2_Timer);
    connect(Timer3, &QTimer::timeout, this, &PreviewPlayer::Timer3_Timer);
    // Only the user's moves count as a change: the timers set the value too.
    MakeClickSeeks(m_parts.Slider1);
    // actionTriggered is emitted before the slider applies the action's value, so the handler runs
    // as a queued call and reads the new value. setValue calls from the timers emit no action and
    // so never seek.
    connect(m_parts.Slider1, &QSlider::actionTriggered, this,
            [this] { QMetaObject::invokeMethod(this, &PreviewPlayer::Slider1_Change, Qt::QueuedConnection); });
    // A click on the video area or the panel gives the panel the keys.
    m_parts.picScreen->setFocusPolicy(Qt::ClickFocus);
    m_parts.panel->setFocusPolicy(Qt::ClickFocus);
    // Unmodified Left, Right and Space on any of these three widgets become seeks and pause
    // toggles in eventFilter.
    for (QWidget *keys : {m_parts.picScreen, m_parts.panel, static_cast<QWidget *>(m_parts.Slider1)})
        keys->installEventFilter(this);
    // Only named actions are wired, and the name is the key that tlbrPlayButtons_ButtonClick
    // compares against.
    for (QAction *action : m_parts.tlbrPlayButtons->actions())
        if (!action->objectName().isEmpty())
            connect(action, &QAction::triggered, this,
                    [this, key = action->objectName()] { tlbrPlayButtons_ButtonClick(key); });
    // Before the grid drops a row, RemovingSource stops the preview if that row's file is the one
    // being played.
    connect(m_parts.grid, &ItemsGrid::removingSource, this, &PreviewPlayer::RemovingSource);
}

PreviewPlayer::~PreviewPlayer() = default;

bool PreviewPlayer::systemMode() const
{
    // Read on every call, so a changed lPlayerMode takes effect at the next command.
    return g_Options.lPlayerMode == 1;
}

bool PreviewPlayer::listHasItems() const
{
    // False for a missing grid as well as an empty one.
    return m_parts.grid && m_parts.grid->Rows() > 0;
}

void PreviewPlayer::showScreen(bool movie)
{
    // Remembered so ShowPanel can apply the same choice again after the panel's visibility
    // changes.
    m_movieShown = movie;
    // The area follows the window's layout; the system player's picture
    // follows the area.
    if (cMoviePlayer1->geometry() != m_parts.picScreen->geometry()) {
        cMoviePlayer1->setGeometry(m_parts.picScreen->geometry());
        // Keeps the picture filling the widget after the area is resized. For example, if the area
        // grows to 640×480, the video rectangle becomes 0,0,640,480.
        cMoviePlayer1->SetVideoRect(0, 0, cMoviePlayer1->width(), cMoviePlayer1->height());
    }
    cMoviePlayer1->setVisible(movie && m_panelVisible);
    // At most one of the two widgets is visible, and neither is visible while the panel is hidden.
    m_parts.picScreen->setVisible(!movie && m_panelVisible);
}

void PreviewPlayer::PlayStart()
{
    const int row = m_parts.grid->SelectedRow();
    // A row below 1 is not an item, so nothing plays.
    if (row < 1)
        return;
    const QString source = m_parts.grid->model()->CellText(row, ItemCol::Source);
    // Selecting a different item stops the current preview first. Play therefore continues a
    // paused preview only while the same file is still selected.
    if (source != g_sVideoFileToPlay) {
        PlayStop();
        g_sVideoFileToPlay = source;
    }
    const int width = m_parts.picScreen->width();
    const int height = m_parts.picScreen->height();
    if (systemMode()) {
        // Without this, the built-in player could keep drawing into the hidden area.
        stopBuiltIn(); // a preview left running by the other mode
        showScreen(true);
        // Play does nothing on a file that is already playing and resumes a paused one; only a
        // stopped player reopens the file.
        if (cMoviePlayer1->IsPlaying())
            return;
        if (cMoviePlayer1->IsPaused()) {
            cMoviePlayer1->Resume();
            return;
        }
        OpenMediaFile(g_sVideoFileToPlay);
        cMoviePlayer1->Play();
        Timer3->start();
        // Set after Play, using the area's size that was read before the mode branch.
        cMoviePlayer1->SetVideoRect(0, 0, width, height);
        return;
    }
    stopMoviePlayer();
    showScreen(false);
    // The playback object is created lazily on the first built-in Play and destroyed by
    // stopBuiltIn; g_bplaydllloaded follows its existence.
    if (!m_object) {
        m_object = std::make_unique<PlaybackObject>();
        g_bplaydllloaded = true;
    }
    const long state = m_object->State();
    // State 2 is toggled back, state 1 is left running, and any other state opens the file afresh.
    if (state == 2) {
        m_object->TogglePause();
        return;
    }
    if (state == 1)
        return;
    // A file that cannot be opened leaves the area black and the labels as
    // they are: the timers find the object stopped and change nothing.
    m_object->PlayInWindow(g_sVideoFileToPlay, m_parts.picScreen, width, height);
    Timer2->start();
    Timer1->start();
}

void PreviewPlayer::OpenMediaFile(const QString &sMediaFile)
{
    // Any earlier media is closed first. If opening fails, the slider maximum and the total label
    // keep their previous values.
    cMoviePlayer1->CloseMedia();
    cMoviePlayer1->FileName = sMediaFile;
    if (!cMoviePlayer1->OpenMedia(QStringLiteral("child")))
        return;
    const double length = cMoviePlayer1->Length();
    // Truncated to whole seconds. A length of 125.7 gives a maximum of 125 and a total of
    // SecondsAsTimeString(125).
    m_parts.Slider1->setMaximum(int(length));
    m_parts.lblTotal->setText(SecondsAsTimeString(qint64(length)));
}

void PreviewPlayer::PlayPause()
{
    if (systemMode()) {
        if (cMoviePlayer1->IsPaused())
            cMoviePlayer1->Resume();
        else
            cMoviePlayer1->Pause();
        return;
    }
    // The built-in player toggles only from state 1; from state 2 it resumes through PlayStart or
    // TogglePause.
    if (m_object && m_object->State() == 1)
        m_object->TogglePause();
}

void PreviewPlayer::PlayStop()
{
    // Both players are stopped, the active mode's player first, so a preview left running by the
    // other mode stops too.
    if (systemMode()) {
        stopMoviePlayer();
        stopBuiltIn();
    } else {
        stopBuiltIn();
        stopMoviePlayer();
    }
}

void PreviewPlayer::stopMoviePlayer()
{
    // In built-in mode an idle movie player returns here. This early return keeps a paused
    // built-in preview's slider and label from being reset to zero.
    if (!systemMode() && !cMoviePlayer1->IsPlaying() && !cMoviePlayer1->IsPaused())
        return;
    cMoviePlayer1->Seek(0);
    cMoviePlayer1->StopMedia();
    Timer3->stop();
    m_parts.Slider1->setValue(0);
    m_parts.lblPos->setText(QStringLiteral("0:00:00"));
}

void PreviewPlayer::stopBuiltIn()
{
    // With no playback object there is nothing to stop, and the slider is left as it is.
    if (!m_object)
        return;
    Timer1->stop();
    Timer2->stop();
    m_object->StopPlayback();
    m_parts.Slider1->setValue(0);
    m_parts.lblPos->setText(QStringLiteral("0:00:00"));
    // The player is released before the object is destroyed.
    m_object->ReleasePlayer();
    m_object.reset();
    g_bplaydllloaded = false;
}

void PreviewPlayer::PlayExternalSelected()
{
    if (!listHasItems())
        return;
    const int row = m_parts.grid->SelectedRow();
    if (row < 1)
        return;
    const QString source = m_parts.grid->model()->CellText(row, ItemCol::Source);
    // A throwaway object hands the item to the separate player and is released at once; the
    // preview's own object and state are not touched.
    PlaybackObject external;
    external.PlayExternal(QLatin1Char('"') + source + QLatin1Char('"'));
    external.ReleasePlayer();
}

void PreviewPlayer::tlbrPlayButtons_ButtonClick(const QString &key)
{
    if (!listHasItems())
        return;
    // A key that matches none of the four names does nothing.
    if (key == QLatin1String("Play"))
        PlayStart();
    else if (key == QLatin1String("Pause"))
        PlayPause();
    else if (key == QLatin1String("Stop"))
        PlayStop();
    else if (key == QLatin1String("External Player"))
        PlayExternalSelected();
}

void PreviewPlayer::Slider1_Change()
{
    const int value = m_parts.Slider1->value();
    m_parts.lblPos->setText(SecondsAsTimeString(value));
    // The movie player always seeks. The built-in one seeks only in state 1 or 2, since an absent
    // or stopped object has nothing to seek.
    cMoviePlayer1->Seek(value);
    if (m_object && (m_object->State() == 1 || m_object->State() == 2))
        m_object->Seek(value);
}

void PreviewPlayer::showPosition(double seconds)
{
    // The label always updates, but the slider is not moved while pressed, so a drag is not pulled
    // back.
    if (!m_parts.Slider1->isSliderDown())
        m_parts.Slider1->setValue(int(seconds));
    m_parts.lblPos->setText(SecondsAsTimeString(qint64(seconds)));
}

void PreviewPlayer::SeekBy(double seconds)
{
    if (!listHasItems())
        return;
    if (systemMode()) {
        if (!cMoviePlayer1->IsPlaying() && !cMoviePlayer1->IsPaused())
            return;
        // The target is clamped to 0..Length. For example, position 3 with seconds -5 gives 0, and
        // position 98 with +5 and length 100 gives 100. A length of 0 or less skips the upper
        // bound.
        double target = std::max(0.0, cMoviePlayer1->Position() + seconds);
        if (cMoviePlayer1->Length() > 0)
            target = std::min(target, cMoviePlayer1->Length());
        cMoviePlayer1->Seek(target);
        showPosition(target);
        return;
    }
    if (!m_object || (m_object->State() != 1 && m_object->State() != 2))
        return;
    // The seek is relative, and the displayed position is the one the object reports afterwards
    // rather than the requested one.
    m_object->SeekBy(seconds);
    showPosition(m_object->PositionSeconds());
}

void PreviewPlayer::TogglePause()
{
    if (!listHasItems())
        return;
    if (systemMode()) {
        // With nothing playing or paused, Space starts the selected item.
        if (cMoviePlayer1->IsPlaying())
            cMoviePlayer1->Pause();
        else if (cMoviePlayer1->IsPaused())
            cMoviePlayer1->Resume();
        else
            PlayStart();
        return;
    }
    if (m_object && (m_object->State() == 1 || m_object->State() == 2))
        m_object->TogglePause();
    else
        PlayStart();
}

bool PreviewPlayer::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // The keypad bit is masked so keypad arrows count as well. Any other modifier lets the key
        // pass on. A handled key returns true so the slider does not also move.
        if ((key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            switch (key->key()) {
            case Qt::Key_Left:
                SeekBy(-kKeySeekSeconds);
                return true;
            case Qt::Key_Right:
                SeekBy(kKeySeekSeconds);
                return true;
            case Qt::Key_Space:
                TogglePause();
                return true;
            default:
                break;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

void PreviewPlayer::Timer1_Timer()
{
    // Only state 1 updates, so a paused preview keeps its shown position.
    if (!m_object || m_object->State() != 1)
        return;
    const long position = m_object->PlaybackPosition();
    m_parts.lblPos->setText(SecondsAsTimeString(position));
    const long duration = m_object->PlaybackDuration();
    // The maximum and total change only when the reported duration differs, for example once the
    // length becomes known after opening.
    if (m_parts.Slider1->maximum() != duration) {
        m_parts.Slider1->setMaximum(int(duration));
        m_parts.lblTotal->setText(SecondsAsTimeString(duration));
    }
    if (!m_parts.Slider1->isSliderDown())
        m_parts.Slider1->setValue(int(position));
}

void PreviewPlayer::Timer2_Timer()
{
    // Runs whenever the object exists, whatever its state.
    if (m_object)
        m_object->ServiceFrame();
}

void PreviewPlayer::Timer3_Timer()
{
    // There is no state check here; stopMoviePlayer stops this timer.
    const double position = cMoviePlayer1->Position();
    if (!m_parts.Slider1->isSliderDown())
        m_parts.Slider1->setValue(int(position));
    m_parts.lblPos->setText(SecondsAsTimeString(qint64(position)));
}

void PreviewPlayer::RemovingSource(const QString &source)
{
    // An empty source never matches, so removing items without a path leaves the preview alone.
    if (source.isEmpty() || source != g_sVideoFileToPlay)
        return;
    PlayStop();
    // Cleared so the next Play of any item counts as a new file.
    g_sVideoFileToPlay.clear();
}

void PreviewPlayer::ShowPanel(bool visible)
{
    // Only a change from visible to hidden stops playback. showScreen then applies the new flag,
    // which hides both widgets while the panel is hidden.
    if (!visible && m_panelVisible)
        PlayStop();
    m_panelVisible = visible;
    showScreen(m_movieShown);
}

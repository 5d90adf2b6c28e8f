#pragma once

// The preview panel's player: Play, Pause, Stop and External Player of the
// player tool bar, the position slider and labels, and the three player
// timers. A click on the slider goes to that point; while the panel (its
// video area or slider) has the focus, Left and Right seek 5 s back and
// forward and Space pauses and resumes. Two players can serve it, chosen by the option VideoPlayerMode:
// "1" the system media player (cMoviePlayer1), otherwise the built-in
// player (a playback object created on the first Play, dropped on Stop).

#include <QObject>
#include <QString>

#include <memory>

class QLabel;
class QSlider;
class QTimer;
class QToolBar;
class QWidget;
class ItemsGrid;
class cMoviePlayer;
class PlaybackObject;

struct PreviewPlayerParts
{
    QWidget *panel = nullptr;     // PicControl: parent of the movie player
    QWidget *picScreen = nullptr; // the black video area
    QSlider *Slider1 = nullptr;
    QLabel *lblPos = nullptr;
    QLabel *lblTotal = nullptr;
    QToolBar *tlbrPlayButtons = nullptr;
    ItemsGrid *grid = nullptr;
};

class PreviewPlayer : public QObject
{
    Q_OBJECT

public:
    explicit PreviewPlayer(const PreviewPlayerParts &parts, QObject *parent = nullptr);
    ~PreviewPlayer() override;

    void PlayStart();
    void PlayPause();
    void PlayStop();
    void OpenMediaFile(const QString &sMediaFile);
    // The selected item in the separate player window ("External Player"
    // and the item command "Play"); only while the list has items.
    void PlayExternalSelected();
    // The player tool bar's buttons, by key; nothing while the list is empty.
    void tlbrPlayButtons_ButtonClick(const QString &key);
    // The user moved the slider (drag, click or keys).
    void Slider1_Change();
    // Left and Right of the panel: the preview moves by `seconds`.
    void SeekBy(double seconds);
    // Space of the panel: pauses what plays, resumes what is paused, and
    // plays the selected item when nothing does.
    void TogglePause();
    void Timer1_Timer();
    void Timer2_Timer();
    void Timer3_Timer();
    // An item is about to leave the list: the preview of its file stops.
    void RemovingSource(const QString &source);
    // The panel is shown or hidden (option chkDisplayPlayer); a hidden
    // panel stops its preview.
    void ShowPanel(bool visible);

    // The source path of the item being previewed; empty at start.
    QString g_sVideoFileToPlay;
    // The built-in player's playback object exists.
    bool g_bplaydllloaded = false;
    cMoviePlayer *cMoviePlayer1 = nullptr;
    QTimer *Timer1 = nullptr; // 500 ms: position and length of the built-in player
    QTimer *Timer2 = nullptr; // 1 ms: the built-in player's periodic work
    QTimer *Timer3 = nullptr; // 300 ms: position of the system media player
    PlaybackObject *playbackObject() const { return m_object.get(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool systemMode() const;
    void showPosition(double seconds);
    bool listHasItems() const;
    void showScreen(bool movie);
    void stopBuiltIn();
    void stopMoviePlayer();

    PreviewPlayerParts m_parts;
    std::unique_ptr<PlaybackObject> m_object;
    bool m_movieShown = false;
    bool m_panelVisible = true;
};

#pragma once

// The separate player window: a top-level window of its own that plays one
// file with the built-in player. Title = the file name; play/pause, a seek
// slider with position and length (a click on it goes to that point),
// volume; full screen on double-click or F, Escape leaves full screen,
// Space toggles pause, Left and Right seek 5 s back and forward. It closes
// itself at the end of the file; a file that cannot play (it does not open,
// or nothing in it can be decoded) shows why in one line and says so by
// failed().

#include <QWidget>

class QLabel;
class QSlider;
class QTimer;
class QToolButton;
class PlaybackObject;

class ExternalPlayerWindow : public QWidget
{
    Q_OBJECT

public:
    explicit ExternalPlayerWindow(const QString &path, QWidget *parent = nullptr);
    ~ExternalPlayerWindow() override;

    QString FilePath() const { return m_path; }
    // True while the file plays or is paused (false once it failed).
    bool IsPlaying() const;
    PlaybackObject *Player() const { return m_player; }

    void TogglePause();
    void ToggleFullScreen();
    void LeaveFullScreen();
    // Moves the position by `seconds` (negative: back).
    void SeekBy(double seconds);

    QWidget *picVideo = nullptr;
    QLabel *lblMessage = nullptr;
    QWidget *fraControls = nullptr;
    QToolButton *cmdPlayPause = nullptr;
    QSlider *sldPosition = nullptr;
    QLabel *lblTime = nullptr;
    QSlider *sldVolume = nullptr;
    QTimer *tmrService = nullptr;
    QTimer *tmrPosition = nullptr;

signals:
    // The file played to its end (the window closes next).
    void finished();
    // Nothing of the file can be played; `reason` is the one line shown.
    void failed(const QString &reason);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildControls();
    void start();
    void showFailure(const QString &reason);
    void service();
    void showPosition();
    void sldPosition_Moved();

    QString m_path;
    PlaybackObject *m_player = nullptr;
    bool m_started = false;
};

// Opens the separate player window for `path` and shows it. The window
// deletes itself when closed. Returns it (for tests and callers that want
// to watch it).
ExternalPlayerWindow *OpenExternalPlayer(const QString &path);

// The window program's "--play FILE": the separate player window as the
// whole program. Returns when the window closes: 0 when the file played,
// 1 when nothing of it could be played, the reason then written to
// standard error (the window closes at once).
int PlayFileAlone(const QString &path);

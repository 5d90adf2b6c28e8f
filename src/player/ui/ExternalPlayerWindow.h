#pragma once

// The separate player window: a top-level window of its own that plays one
// file with the built-in player. Title = the file name; play/pause, a seek
// slider with position and length, volume; full screen on double-click or
// F, Escape leaves full screen, Space toggles pause. It closes itself at
// the end of the file; a file that cannot play shows why in one line.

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

#pragma once

// The playback object of the built-in player, with the operations the
// windows use: play a file into a window, pause, stop, length, position,
// the periodic work, and the separate player window.
//
// To open a file in the separate player window from any window:
//     PlaybackObject player;
//     player.PlayExternal(QLatin1Char('"') + path + QLatin1Char('"'));
//     player.ReleasePlayer();
// or, the same in one call, OpenExternalPlayer(path) (ExternalPlayerWindow.h).

#include "player/MediaPlayback.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QWidget;
class VideoSurface;

class PlaybackObject : public QObject
{
    Q_OBJECT

public:
    explicit PlaybackObject(QObject *parent = nullptr);
    ~PlaybackObject() override;

    // Opens the file and plays it into `window` (the area is width by
    // height pixels). False when it cannot be played: the window is left
    // as it was and LastError() says why.
    bool PlayInWindow(const QString &file, QWidget *window, int width, int height);
    // 1 = playing, 2 = paused, anything else = stopped (3: played to its end).
    long State() const;
    // Pauses when playing, resumes when paused.
    void TogglePause();
    void StopPlayback();
    // Length and position in whole seconds.
    long PlaybackDuration() const;
    long PlaybackPosition() const;
    // The periodic work: sound to the device, the picture due to the
    // window. Returns at once when nothing is due.
    void ServiceFrame();
    // Plays a file in a separate player window of its own; `command` is the
    // path in double quotes. The window lives on after ReleasePlayer.
    void PlayExternal(const QString &command);
    // Frees the file, the sound device and the picture area.
    void ReleasePlayer();

    // Beyond the operations above, for the separate player window.
    void Seek(double seconds);
    double DurationSeconds() const;
    double PositionSeconds() const;
    void SetVolume(double volume);
    // Why the file cannot play: it could not be opened, or it ended with
    // nothing in it that could be decoded. Empty otherwise.
    QString LastError() const;
    // The file ended without a picture or sound that could be decoded.
    bool EndedWithNothing() const;
    // Moves the position by `seconds` (negative: back), within the file.
    void SeekBy(double seconds);
    bool HasVideo() const;
    player::MediaPlayback *Playback() const { return m_playback.get(); }

private:
    std::unique_ptr<player::MediaPlayback> m_playback;
    QPointer<VideoSurface> m_surface;
    QString m_error;
    double m_volume = 1;
};

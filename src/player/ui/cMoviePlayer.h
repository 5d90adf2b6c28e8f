#pragma once

// The system media player of the preview (player mode "1"): the desktop's
// own playback stack (Qt Multimedia's QMediaPlayer, shown in a
// QVideoWidget) behind the operations the main window uses.

#include <QString>
#include <QWidget>

class QAudioOutput;
class QMediaPlayer;
class QVideoWidget;

class cMoviePlayer : public QWidget
{
    Q_OBJECT

public:
    explicit cMoviePlayer(QWidget *parent = nullptr);
    ~cMoviePlayer() override;

    // "Playing", "Paused" or "Stopped"; "Playin" and "Paused" begin the
    // texts of the two running states.
    QString Status() const;
    // The two running states, for callers that decide by them.
    bool IsPlaying() const;
    bool IsPaused() const;
    // Releases the open file.
    void CloseMedia();
    // The file OpenMedia opens.
    QString FileName;
    // Opens FileName. `style` "child" draws the video inside this control.
    // False when the file is not there or holds no sound or picture.
    bool OpenMedia(const QString &style);
    // Length of the open file in seconds (0 when none or unknown).
    double Length() const;
    void Play();
    void Pause();
    void Resume();
    void StopMedia();
    void Seek(double seconds);
    // Position in seconds.
    double Position() const;
    // Where the video is drawn inside the control (pixels).
    void SetVideoRect(int left, int top, int width, int height);

    // The playback stack's last error, empty when none.
    QString LastError() const;
    QMediaPlayer *MediaPlayer() const { return m_player; }
    QVideoWidget *VideoWidget() const { return m_video; }

private:
    QMediaPlayer *m_player = nullptr;
    QAudioOutput *m_audio = nullptr;
    QVideoWidget *m_video = nullptr;
    double m_probedLength = 0;
};

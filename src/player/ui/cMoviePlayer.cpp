/*
 * Drives a QMediaPlayer with a QAudioOutput and a QVideoWidget, all children of this black-backed
 * widget. OpenMedia checks the file and probes it with the ffmpeg engine before handing it to the
 * player, keeping the probed length until the player reports its own. The other calls forward to
 * the player, converting seconds to and from its milliseconds.
 */
#include "player/ui/cMoviePlayer.h"

#include "engine/ffmpeg/MediaProbe.h"

#include <QAudioOutput>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QUrl>
#include <QVideoWidget>

cMoviePlayer::cMoviePlayer(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("cMoviePlayer1"));
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    m_video = new QVideoWidget(this);
    m_video->setObjectName(QStringLiteral("MovieVideo"));
    m_player = new QMediaPlayer(this);
    m_audio = new QAudioOutput(this);
    m_player->setAudioOutput(m_audio);
    m_player->setVideoOutput(m_video);
}

cMoviePlayer::~cMoviePlayer()
{
    // Stops playback before the child player, audio output and video widget are destroyed.
    m_player->stop();
}

QString cMoviePlayer::Status() const
{
    switch (m_player->playbackState()) {
    case QMediaPlayer::PlayingState:
        return QStringLiteral("Playing");
    case QMediaPlayer::PausedState:
        return QStringLiteral("Paused");
    default:
        return QStringLiteral("Stopped");
    }
}

bool cMoviePlayer::IsPlaying() const
{
    return m_player->playbackState() == QMediaPlayer::PlayingState;
}

bool cMoviePlayer::IsPaused() const
{
    return m_player->playbackState() == QMediaPlayer::PausedState;
}

void cMoviePlayer::CloseMedia()
{
    m_player->stop();
    m_player->setSource(QUrl());
    // Clears the probed length so that it cannot outlive its file.
    m_probedLength = 0;
}

bool cMoviePlayer::OpenMedia(const QString &style)
{
    CloseMedia();
    const QFileInfo file(FileName);
    if (!file.isFile())
        return false;
    // The length is known at once from the file itself; the playback stack
    // reports its own only after loading in the background.
    // A file without sound or picture is refused here, so the caller leaves
    // its labels as they are.
    ffmpeg::SourceInfo info;
    const ffmpeg::InputPtr input = ffmpeg::openSource(file.absoluteFilePath().toStdString());
    // A file the probe cannot open or describe is refused before the player ever sees it.
    if (!input || !ffmpeg::describeSource(input.get(), &info))
        return false;
    m_probedLength = info.durationSeconds;
    // Only style "child" shows the video widget; any other style hides it.
    m_video->setVisible(style == QLatin1String("child"));
    m_player->setSource(QUrl::fromLocalFile(file.absoluteFilePath()));
    return true;
}

double cMoviePlayer::Length() const
{
    const qint64 ms = m_player->duration();
    // The player's duration is used once it is positive; until the player has loaded the file, the
    // probed length stands in.
    return ms > 0 ? ms / 1000.0 : m_probedLength;
}

void cMoviePlayer::Play()
{
    m_player->play();
}

void cMoviePlayer::Pause()
{
    m_player->pause();
}

void cMoviePlayer::Resume()
{
    // Resuming calls play again, which continues from the paused position.
    m_player->play();
}

void cMoviePlayer::StopMedia()
{
    m_player->stop();
}

void cMoviePlayer::Seek(double seconds)
{
    // The position is truncated to whole milliseconds: 1.2345 s seeks to 1234 ms.
    m_player->setPosition(qint64(seconds * 1000));
}

double cMoviePlayer::Position() const
{
    return m_player->position() / 1000.0;
}

void cMoviePlayer::SetVideoRect(int left, int top, int width, int height)
{
    m_video->setGeometry(left, top, width, height);
}

QString cMoviePlayer::LastError() const
{
    return m_player->error() == QMediaPlayer::NoError ? QString() : m_player->errorString();
}

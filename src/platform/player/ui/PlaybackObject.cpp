/*
 * Qt-side owner of a player::MediaPlayback. PlayInWindow opens a file with a QtAudioOutput and,
 * when given a window, a cVideoSurface child placed at its top-left. The window's code must then
 * call ServiceFrame regularly: it advances playback and hands each due picture to the surface. The
 * other methods forward to the playback while one is open and return 0 or false otherwise.
 */
#include "platform/player/ui/PlaybackObject.h"

#include "platform/player/ui/QtAudioOutput.h"
#include "platform/player/ui/VideoSurface.h"
#include "platform/player/ui/frmExternalPlayer.h"

#include <QWidget>

#include <cmath>

cPlaybackObject::cPlaybackObject(QObject *parent)
    : QObject(parent)
{
}

cPlaybackObject::~cPlaybackObject()
{
    ReleasePlayer();
}

bool cPlaybackObject::PlayInWindow(const QString &file, QWidget *window, int width, int height)
{
    // Any earlier playback and its surface are torn down first, so only one file plays at a time.
    ReleasePlayer();
    m_error.clear();
    auto playback = std::make_unique<player::MediaPlayback>(std::make_unique<QtAudioOutput>());
    playback->setVideoArea(width, height);
    // Volume is kept in m_volume, so it carries over from one file to the next.
    playback->setVolume(m_volume);
    // On failure the new playback is discarded, and m_playback stays empty because ReleasePlayer
    // already cleared it.
    if (!playback->open(file.toStdString())) {
        m_error = QString::fromStdString(playback->errorText());
        return false;
    }
    m_playback = std::move(playback);
    if (window) {
        m_surface = new cVideoSurface(window);
        m_surface->setGeometry(0, 0, width, height);
        m_surface->show();
    }
    return true;
}

long cPlaybackObject::State() const
{
    // Returns 0 when nothing is open; otherwise the numeric value of the PlayState.
    return m_playback ? long(m_playback->state()) : 0;
}

void cPlaybackObject::TogglePause()
{
    if (m_playback)
        m_playback->togglePause();
}

void cPlaybackObject::StopPlayback()
{
    if (m_playback)
        m_playback->stop();
}

long cPlaybackObject::PlaybackDuration() const
{
    // Rounds to the nearest second, whereas PlaybackPosition truncates: 59.6 s gives 60 here and
    // 59 there.
    return long(std::lround(DurationSeconds()));
}

long cPlaybackObject::PlaybackPosition() const
{
    return long(PositionSeconds());
}

void cPlaybackObject::ServiceFrame()
{
    if (!m_playback)
        return;
    if (m_surface)
        m_playback->setVideoArea(m_surface->width(), m_surface->height());
    if (player::VideoImagePtr picture = m_playback->service(); picture && m_surface)
        m_surface->setPicture(std::move(picture));
}

void cPlaybackObject::PlayExternal(const QString &command)
{
    QString path = command.trimmed();
    // Removes one pair of enclosing double quotes, so "movie.mp4" in quotes becomes movie.mp4.
    if (path.size() >= 2 && path.startsWith(QLatin1Char('"')) && path.endsWith(QLatin1Char('"')))
        path = path.mid(1, path.size() - 2);
    OpenExternalPlayer(path);
}

void cPlaybackObject::ReleasePlayer()
{
    // Resetting the playback stops its decode thread and sound before the surface goes.
    m_playback.reset();
    delete m_surface;
}

void cPlaybackObject::Seek(double seconds)
{
    if (m_playback)
        m_playback->seek(seconds);
}

double cPlaybackObject::DurationSeconds() const
{
    return m_playback ? m_playback->durationSeconds() : 0;
}

double cPlaybackObject::PositionSeconds() const
{
    return m_playback ? m_playback->positionSeconds() : 0;
}

void cPlaybackObject::SetVolume(double volume)
{
    m_volume = volume;
    if (m_playback)
        m_playback->setVolume(volume);
}

bool cPlaybackObject::HasVideo() const
{
    return m_playback && m_playback->facts().hasVideo;
}

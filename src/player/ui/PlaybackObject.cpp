/*
 * Wraps one player::MediaPlayback and the VideoSurface it paints into. PlayInWindow builds a fresh
 * playback, and only once the file opens does it place a surface over the window; ServiceFrame,
 * called periodically, then hands each decoded picture to that surface. While no file is open, the
 * other calls do nothing or return zero.
 */
#include "player/ui/PlaybackObject.h"

#include "player/ui/ExternalPlayerWindow.h"
#include "player/ui/QtAudioOutput.h"
#include "player/ui/VideoSurface.h"

#include <QWidget>

#include <cmath>

PlaybackObject::PlaybackObject(QObject *parent)
    : QObject(parent)
{
}

PlaybackObject::~PlaybackObject()
{
    ReleasePlayer();
}

bool PlaybackObject::PlayInWindow(const QString &file, QWidget *window, int width, int height)
{
    // Any earlier file and surface are dropped first, so a failed open leaves no playback behind.
    ReleasePlayer();
    m_error.clear();
    auto playback = std::make_unique<player::MediaPlayback>(std::make_unique<QtAudioOutput>());
    playback->setVideoArea(width, height);
    // The volume stored by SetVolume calls made while no file was open carries over to the new
    // playback.
    playback->setVolume(m_volume);
    // On failure the local playback is destroyed at the end of this scope, and only its error text
    // is kept.
    if (!playback->open(file.toStdString())) {
        m_error = QString::fromStdString(playback->errorText());
        return false;
    }
    m_playback = std::move(playback);
    if (window) {
        m_surface = new VideoSurface(window);
        m_surface->setGeometry(0, 0, width, height);
        m_surface->show();
    }
    return true;
}

long PlaybackObject::State() const
{
    return m_playback ? long(m_playback->state()) : 0;
}

void PlaybackObject::TogglePause()
{
    if (m_playback)
        m_playback->togglePause();
}

void PlaybackObject::StopPlayback()
{
    if (m_playback)
        m_playback->stop();
}

// Duration rounds while PlaybackPosition truncates: a 12.6 s length gives 13, and a 12.6 s
// position gives 12.
long PlaybackObject::PlaybackDuration() const
{
    return long(std::lround(DurationSeconds()));
}

long PlaybackObject::PlaybackPosition() const
{
    return long(PositionSeconds());
}

void PlaybackObject::ServiceFrame()
{
    if (!m_playback)
        return;
    // The surface's current size is passed to the playback on each call, so the video area follows
    // resizes of the window.
    if (m_surface)
        m_playback->setVideoArea(m_surface->width(), m_surface->height());
    if (player::VideoImagePtr picture = m_playback->service(); picture && m_surface)
        m_surface->setPicture(std::move(picture));
}

void PlaybackObject::PlayExternal(const QString &command)
{
    QString path = command.trimmed();
    // Strips one pair of surrounding quotes, so "a b.mp4" becomes a b.mp4; a lone quote is left as
    // it is because at least two characters are required.
    if (path.size() >= 2 && path.startsWith(QLatin1Char('"')) && path.endsWith(QLatin1Char('"')))
        path = path.mid(1, path.size() - 2);
    OpenExternalPlayer(path);
}

void PlaybackObject::ReleasePlayer()
{
    m_playback.reset();
    delete m_surface;
}

void PlaybackObject::Seek(double seconds)
{
    if (m_playback)
        m_playback->seek(seconds);
}

double PlaybackObject::DurationSeconds() const
{
    return m_playback ? m_playback->durationSeconds() : 0;
}

double PlaybackObject::PositionSeconds() const
{
    return m_playback ? m_playback->positionSeconds() : 0;
}

void PlaybackObject::SetVolume(double volume)
{
    m_volume = volume;
    if (m_playback)
        m_playback->setVolume(volume);
}

QString PlaybackObject::LastError() const
{
    // An open failure recorded by PlayInWindow wins over the playback's own error text.
    if (m_error.isEmpty() && m_playback)
        return QString::fromStdString(m_playback->errorText());
    return m_error;
}

bool PlaybackObject::EndedWithNothing() const
{
    return m_playback && m_playback->endedWithNothing();
}

void PlaybackObject::SeekBy(double seconds)
{
    if (!m_playback)
        return;
    const long state = State();
    // Seeking only happens in states 1 and 2; in any other state the position does not move.
    if (state != 1 && state != 2)
        return;
    m_playback->seek(m_playback->positionSeconds() + seconds);
}

bool PlaybackObject::HasVideo() const
{
    return m_playback && m_playback->facts().hasVideo;
}

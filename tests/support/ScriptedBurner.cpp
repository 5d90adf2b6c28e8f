/*
 * Stands in for the audio burner through the burner factory. An Installer registers create and
 * sets the drives that every new burner copies. lastCreated returns the newest burner still alive.
 * Tests end a burn with finish or fail.
 */
#include "support/ScriptedBurner.h"

namespace {
QList<ScriptedBurner::Drive> g_drives;
// QPointer clears itself when that burner is deleted, so lastCreated then returns null.
QPointer<ScriptedBurner> g_last;

AudioBurner *create(QObject *parent)
{
    auto *b = new ScriptedBurner(parent);
    b->drives = g_drives;
    g_last = b;
    return b;
}
} // namespace

int ScriptedBurner::SpeedCount(int d)
{
    // Drives are numbered from 1. The speeds are kept for SpeedAt, which is also 1-based and
    // returns empty text out of range.
    m_speeds = valid(d) ? drives[d - 1].speeds : QList<int>();
    return int(m_speeds.size());
}

QString ScriptedBurner::SpeedAt(int i)
{
    return i >= 1 && i <= m_speeds.size() ? QString::number(m_speeds[i - 1]) : QString();
}

bool ScriptedBurner::AddTrack(const QString &wavPath)
{
    calls << QStringLiteral("AddTrack ") + wavPath;
    if (!acceptAnyTrack)
        return AudioBurner::AddTrack(wavPath);
    // With acceptAnyTrack set, any path is taken without the base class's checks, using fixed
    // WavTrack values.
    m_tracks << CdAudio::WavTrack{wavPath, 44, 2352};
    return true;
}

void ScriptedBurner::BurnDisc(int d, long speed)
{
    calls << QStringLiteral("BurnDisc %1 %2 %3").arg(d).arg(speed).arg(BurnFlag ? 1 : 0);
    burning = true;
}

void ScriptedBurner::finish()
{
    burning = false;
    emit BurnFinished();
}

void ScriptedBurner::fail(long code, const QString &text)
{
    burning = false;
    emit BurnError(code, text);
}

ScriptedBurner::Installer::Installer(QList<Drive> drives)
{
    g_drives = std::move(drives);
    SetAudioBurnerFactory(create);
}

ScriptedBurner::Installer::~Installer()
{
    // Drops the factory and the drives; burners already made keep their own copies.
    SetAudioBurnerFactory(nullptr);
    g_drives.clear();
}

ScriptedBurner *ScriptedBurner::lastCreated()
{
    return g_last.data();
}

#pragma once

#include "burner/AudioBurner.h"

#include <QList>
#include <QPointer>
#include <QStringList>

// A disc burner for tests: drives as the test describes them, every call
// recorded, and the burn's events emitted when the test asks.
class ScriptedBurner : public AudioBurner
{
    Q_OBJECT

public:
    struct Drive
    {
        QString name;
        QList<int> speeds; // KB/s
        qint64 size = 0;
        qint64 capacity = 0;
        QString state;
        QString folder;
        bool image = false; // writes the tracks as files at ImagePath
    };

    explicit ScriptedBurner(QObject *parent = nullptr)
        : AudioBurner(parent)
    {
    }

    QList<Drive> drives;
    // Log: "OpenTray <d>", "CloseTray <d>", "BurnDisc <d> <speed> <BurnFlag>",
    // "CancelBurn", "ReleaseBurner", "AddTrack <path>".
    QStringList calls;
    // True: AddTrack takes any path (the scripted engine writes no files).
    bool acceptAnyTrack = false;
    bool burning = false;

    int DriveCount() override { return int(drives.size()); }
    QString DriveName(int d) override { return valid(d) ? drives[d - 1].name : QString(); }
    int SpeedCount(int d) override;
    QString SpeedAt(int i) override;
    qint64 DiscSize(int d) override { return valid(d) ? drives[d - 1].size : 0; }
    qint64 DiscCapacity(int d) override { return valid(d) ? drives[d - 1].capacity : 0; }
    QString DiscState(int d) override { return valid(d) ? drives[d - 1].state : QString(); }
    void OpenTray(int d) override { calls << QStringLiteral("OpenTray %1").arg(d); }
    void CloseTray(int d) override { calls << QStringLiteral("CloseTray %1").arg(d); }
    QString DriveFolder(int d) override { return valid(d) ? drives[d - 1].folder : QString(); }
    bool WritesImage(int d) override { return valid(d) && drives[d - 1].image; }
    bool AddTrack(const QString &wavPath) override;
    void BurnDisc(int d, long speed) override;
    void CancelBurn() override { calls << QStringLiteral("CancelBurn"); }
    bool IsBurning() const override { return burning; }
    void ReleaseBurner() override { calls << QStringLiteral("ReleaseBurner"); }

    // The events, as the test asks for them.
    void progress(short percent, short track) { emit BurnProgress(percent, track); }
    void finish();
    void fail(long code, const QString &text);

    // Installs a factory handing out ScriptedBurners (each set up by the
    // given drives) while the installer lives.
    class Installer
    {
    public:
        explicit Installer(QList<Drive> drives = {});
        ~Installer();
        Installer(const Installer &) = delete;
        Installer &operator=(const Installer &) = delete;
    };
    static ScriptedBurner *lastCreated();

private:
    bool valid(int d) const { return d >= 1 && d <= drives.size(); }
    QList<int> m_speeds;
};

#pragma once

#include <QString>
#include <QTemporaryDir>

// Points the program at temporary folders: QUORVANE_HOME (application
// folder), QUORVANE_SETTINGS (settings file) and HOME/XDG folders, so no
// test touches the user's own files.
class TestEnvironment
{
public:
    // With install = true the settings file gets the product key and its
    // sub-keys "General", "Events" and "IDv Tags", and the application
    // folder exists.
    explicit TestEnvironment(bool install = true);

    QString home() const;          // the application folder
    QString settingsFile() const;  // the settings file
    QString root() const;          // the temporary folder holding both
    QString path(const QString &relative) const; // a path below root()
    // A folder below root(), emptied of everything or made.
    QString freshFolder(const QString &relative) const;

    // Writes the settings file with the product's keys and the given extra
    // lines (e.g. "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Delvantic\\Quorvane\\General]").
    void writeSettings(const QString &extraText = QString()) const;

private:
    QTemporaryDir m_dir;
};

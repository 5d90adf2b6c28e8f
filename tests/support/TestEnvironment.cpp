/*
 * Gives each test a temporary root holding the application folder and the settings file, and
 * points the program's environment variables at them. It can also write a settings file holding
 * the product's keys. The root is deleted along with the object.
 */
#include "support/TestEnvironment.h"

#include "base/ProductProfile.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>

TestEnvironment::TestEnvironment(bool install)
{
    QDir().mkpath(home());
    qputenv("QUORVANE_HOME", home().toUtf8());
    qputenv("QUORVANE_SETTINGS", settingsFile().toUtf8());
    qputenv("XDG_CONFIG_HOME", path(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", path(QStringLiteral("data")).toUtf8());
    // Set only when no profile is loaded yet, so a profile already in place is kept.
    if (g_sAppName.isEmpty())
        SetProductProfile();
    if (install)
        writeSettings();
}

QString TestEnvironment::root() const
{
    return m_dir.path();
}

QString TestEnvironment::path(const QString &relative) const
{
    return m_dir.path() + QLatin1Char('/') + relative;
}

QString TestEnvironment::freshFolder(const QString &relative) const
{
    return TestFiles::freshFolder(path(relative));
}

QString TestEnvironment::home() const
{
    return path(QStringLiteral("home"));
}

QString TestEnvironment::settingsFile() const
{
    return path(QStringLiteral("settings.reg"));
}

void TestEnvironment::writeSettings(const QString &extraText) const
{
    const QString key = QStringLiteral("HKEY_LOCAL_MACHINE\\") + ProductKeyPath();
    // The file is registry-export text with CRLF line ends. Each key header is followed by a blank
    // line, and extraText is appended exactly as given.
    QString text = QStringLiteral("Windows Registry Editor Version 5.00\r\n\r\n");
    text += QStringLiteral("[") + key + QStringLiteral("]\r\n\r\n");
    for (const char *sub : {"General", "Events", "IDv Tags"})
        text += QStringLiteral("[") + key + QLatin1Char('\\') + QLatin1String(sub) + QStringLiteral("]\r\n\r\n");
    text += extraText;
    QFile file(settingsFile());
    // A file that cannot be opened leaves the settings unwritten without any report.
    if (file.open(QIODevice::WriteOnly))
        file.write(text.toUtf8());
}

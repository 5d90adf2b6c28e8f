/*
 * Fills the process-wide product globals in one pass: names, version strings and colour first,
 * then the tool flags at their default values, which the full profile may raise. Everything else
 * reads the globals directly afterwards. ApplicationTitle and ProductKeyPath build their strings
 * from whatever the globals hold at call time.
 */
#include "base/ProductProfile.h"

#include <QCoreApplication>
#include <QtGlobal>

QString g_sAppName;
QString g_sAppCompany;
QString g_sAppVersion;
QString g_sAppFullVersion;
QString g_sBackColor;
QString g_sPicMain;
QString g_sPicBottom;
QString g_sPicToolbar;
QString g_sPicTitle;

qint32 g_lConverter = 0;
qint32 g_lJoiner = 0;
qint32 g_lSplitter = 0;
qint32 g_lCameraCapture = 0;
qint32 g_lAudioRecorder = 0;
qint32 g_lAudioBurner = 0;
qint32 g_lAvsCreator = 0;
qint32 g_lNotes = 0;
qint32 g_lSmallToolbar = 0;
qint32 g_lListsTree = 0;

bool g_bExiting = false;

// The bundled resources live in a static library; their initialiser must be
// referenced to be linked in.
static void initBundledResources()
{
    Q_INIT_RESOURCE(resources);
}

void SetProductProfile()
{
    initBundledResources();
    g_sAppName = QStringLiteral("Quorvane");
    g_sAppCompany = QStringLiteral("Delvantic");
    g_sAppVersion = QStringLiteral("1.0");
    g_sAppFullVersion = QStringLiteral("1.0.4");
    g_sBackColor = QStringLiteral("-2147483633");
    g_sPicMain.clear();
    g_sPicBottom.clear();
    g_sPicToolbar.clear();
    g_sPicTitle.clear();

    g_lConverter = 1;
    g_lJoiner = 0;
    g_lSplitter = 0;
    g_lCameraCapture = 0;
    g_lAudioRecorder = 1;
    g_lAudioBurner = -1;
    g_lAvsCreator = 1;
    g_lNotes = 1;
    g_lSmallToolbar = 1;
    g_lListsTree = 0;
    // Runs after the defaults, so the full profile changes only the five flags SetFullToolFlags
    // sets; the converter, recorder and other flags keep their default values.
    if (FullProfileRequested())
        SetFullToolFlags();

    // Without an application object yet, the Qt names stay unset, but the globals are still
    // assigned.
    if (QCoreApplication::instance()) {
        QCoreApplication::setApplicationName(g_sAppName);
        QCoreApplication::setOrganizationName(g_sAppCompany);
        QCoreApplication::setApplicationVersion(g_sAppFullVersion);
    }
}

bool FullProfileRequested()
{
    return qEnvironmentVariable("QUORVANE_PROFILE") == QLatin1String("full");
}

void SetFullToolFlags()
{
    g_lJoiner = 1;
    g_lSplitter = 1;
    g_lCameraCapture = 1;
    g_lAudioBurner = 1;
    g_lListsTree = 1;
}

QString ApplicationTitle()
{
    return g_sAppName + QLatin1Char(' ') + g_sAppVersion;
}

QString ProductKeyPath()
{
    // Company C and name N give SOFTWARE\C\N, with backslashes as the registry separators.
    return QStringLiteral("SOFTWARE\\") + g_sAppCompany + QLatin1Char('\\') + g_sAppName;
}

#include "run/EndEvents.h"

#include "base/AppPaths.h"
#include "base/Shell.h"
#include "options/OptionsRecord.h"
#include "run/mdlShutDown.h"

EndEventChecks EndEventChecksFromOptions()
{
    return EndEventChecks{g_Options.bPlaySound, g_Options.bOpenDestFolder, g_Options.bTurnOffComputer};
}

QString EndSoundFile()
{
    if (!g_Options.sSoundFile.isEmpty())
        return g_Options.sSoundFile;
    return AppPaths::inApplicationFolder(QStringLiteral("sound/notify.wav"));
}

void DoEndEvents(const EndEventChecks &checks, const QString &destination, bool runError, QWidget *owner)
{
    if (checks.playSound)
        shell().playSound(EndSoundFile());
    if (checks.openDestination && !destination.isEmpty())
        shell().openPath(destination);
    if (g_Options.bNoticeApp && !g_Options.sNoticeApp.trimmed().isEmpty())
        shell().startCommand(g_Options.sNoticeApp.trimmed(), AppPaths::applicationFolder());
    if (!runError && checks.turnOff)
        StartTurnOffCountdown(30, owner);
}

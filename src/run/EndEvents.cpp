/*
 * Turns the options into the first states of the run window's end-of-run check boxes, and carries
 * out the chosen end-of-run steps through the shell service. DoEndEvents tests each step on its
 * own, so a skipped step never skips the ones after it.
 */
#include "run/EndEvents.h"

#include "base/AppPaths.h"
#include "base/Shell.h"
#include "options/OptionsKeys.h"
#include "options/OptionsRecord.h"
#include "run/mdlShutDown.h"

EndEventChecks EndEventChecksFromOptions(const OptionsRecord &options)
{
    return EndEventChecks{options.bPlaySound, options.bOpenDestFolder, options.bTurnOffComputer};
}

QString EndSoundFile(const QString &soundFile)
{
    return soundFile.isEmpty() ? OptionsStore::DefaultSoundFile() : soundFile;
}

void DoEndEvents(const EndEventChecks &checks, const QString &destination, const OptionsRecord &options, bool runError,
                 QWidget *owner)
{
    if (checks.playSound)
        shell().playSound(EndSoundFile(options.sSoundFile));
    if (checks.openDestination && !destination.isEmpty())
        shell().openPath(destination);
    // The trimmed name is both tested and started, so an option of only blanks starts nothing.
    if (options.bNoticeApp && !options.sNoticeApp.trimmed().isEmpty())
        shell().startCommand(options.sNoticeApp.trimmed(), AppPaths::applicationFolder());
    if (!runError && checks.turnOff)
        StartTurnOffCountdown(30, owner);
}

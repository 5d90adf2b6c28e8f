#pragma once

#include <QString>

class QWidget;

// The run window's "Events when done:" check boxes.
struct EndEventChecks
{
    bool playSound = false;
    bool openDestination = false;
    bool turnOff = false;
};

// The check boxes' first state, from the options.
EndEventChecks EndEventChecksFromOptions();

// The sound played at the end of a run: the option's file, or the
// application folder's sound/notify.wav when the option is empty.
QString EndSoundFile();

// The end of a run that was not aborted, in four steps that never stop each
// other: the sound, the destination folder, the notice application (from the
// options) and, without a run error (RunTally::runError), the 30-second
// turn-off countdown.
void DoEndEvents(const EndEventChecks &checks, const QString &destination, bool runError, QWidget *owner = nullptr);

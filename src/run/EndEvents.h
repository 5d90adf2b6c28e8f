#pragma once

#include <QString>

class QWidget;
struct OptionsRecord;

// The run window's "Events when done:" check boxes.
struct EndEventChecks
{
    bool playSound = false;
    bool openDestination = false;
    bool turnOff = false;
};

// The check boxes' first state, from the options.
EndEventChecks EndEventChecksFromOptions(const OptionsRecord &options);

// The sound played at the end of a run: the sound file option, or the
// default sound when the option is empty.
QString EndSoundFile(const QString &soundFile);

// The end of a run that was not aborted, in four steps that never stop each
// other: the sound (the options' sound file), the destination folder, the
// notice application (when the options name one) and, without a run error
// (RunTally::runError), the 30-second turn-off countdown.
void DoEndEvents(const EndEventChecks &checks, const QString &destination, const OptionsRecord &options, bool runError,
                 QWidget *owner = nullptr);

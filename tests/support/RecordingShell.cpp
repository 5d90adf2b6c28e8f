/*
 * Installs itself as the shell service while it lives, and clears it when destroyed.
 */
#include "support/RecordingShell.h"

RecordingShell::RecordingShell()
{
    setShell(this);
}

RecordingShell::~RecordingShell()
{
    setShell(nullptr);
}

/*
 * Installs itself as the notifications service while it lives, and clears it when destroyed.
 */
#include "support/RecordingNotifications.h"

RecordingNotifications::RecordingNotifications()
{
    setNotifications(this);
}

RecordingNotifications::~RecordingNotifications()
{
    setNotifications(nullptr);
}

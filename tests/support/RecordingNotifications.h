#pragma once

#include "base/Notifications.h"

#include <QList>

// Desktop notifications for tests: records every notice (its action can be
// invoked by the test) and never reaches the desktop.
class RecordingNotifications : public Notifications
{
public:
    RecordingNotifications();  // installs itself
    ~RecordingNotifications() override;

    QList<DesktopNotice> notices;

    void notify(const DesktopNotice &notice) override { notices << notice; }
};

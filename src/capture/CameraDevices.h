#pragma once

#include <QList>
#include <QString>

// The video capture devices of this machine (V4L2) and, when the
// environment variable QUORVANE_TEST_CAMERA is set, a test-pattern driver
// fed by libavfilter's test source and a tone, so the capture window works
// without a camera.

struct CaptureDriver
{
    QString name;   // the card name the device reports, or "Test pattern"
    QString device; // /dev/videoN; empty for the test pattern
    bool testPattern = false;
};

// A picture size and rate a driver offers.
struct CaptureMode
{
    int width = 0;
    int height = 0;
    int fps = 0;
    bool operator==(const CaptureMode &o) const { return width == o.width && height == o.height && fps == o.fps; }
};

// An adjustable setting of a device (brightness, contrast...).
struct DeviceControl
{
    quint32 id = 0;
    QString name;
    bool boolean = false;
    int minimum = 0;
    int maximum = 0;
    int step = 1;
    int defaultValue = 0;
    int value = 0;
};

namespace CameraDevices {

// The test-pattern driver's name.
QString TestPatternName();
bool TestPatternWanted();

// Capture devices in device order, then the test pattern when wanted.
QList<CaptureDriver> ListDrivers();

// The sizes and rates a driver offers (discrete sizes of every format,
// each with its discrete rates); a device that lists none gives none.
QList<CaptureMode> Modes(const CaptureDriver &driver);

// The device's integer, boolean and menu controls; none for the test
// pattern. SetControl changes one at once; false with the reason.
QList<DeviceControl> Controls(const CaptureDriver &driver);
bool SetControl(const CaptureDriver &driver, quint32 id, int value, QString *error = nullptr);

} // namespace CameraDevices

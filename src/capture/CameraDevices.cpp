/*
 * Lists Video4Linux capture devices under /dev, and for a chosen one its frame sizes with rates
 * and its adjustable controls. Every query opens the device file anew and closes it on return, so
 * no device stays open between calls. A test-pattern entry without a device path is added when an
 * environment variable is set; it offers fixed modes and no controls, and refuses changes.
 * SetControl writes one control value and reports the system's error text when that fails.
 */
#include "capture/CameraDevices.h"

#include <QDir>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// An open device file, closed on every exit path.
class DeviceFile
{
public:
    // Opened non-blocking so queries do not wait; when the open fails, ok is false.
    explicit DeviceFile(const QString &path)
        : m_fd(::open(path.toLocal8Bit().constData(), O_RDWR | O_NONBLOCK))
    {
    }
    ~DeviceFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    DeviceFile(const DeviceFile &) = delete;
    DeviceFile &operator=(const DeviceFile &) = delete;
    bool ok() const { return m_fd >= 0; }
    template <typename T>
    bool ioctlOk(unsigned long request, T *arg) const
    {
        // Repeats calls cut short by a signal; any other failure leaves errno for the caller.
        int rc;
        do
            rc = ::ioctl(m_fd, request, arg);
        while (rc < 0 && errno == EINTR);
        return rc == 0;
    }

private:
    int m_fd;
};

int NumberOf(const QString &name)
{
    // Skips "video", so "video10" gives 10 and sorts after "video2"; a name without a number gives
    // 0.
    return name.mid(5).toInt(); // "videoN"
}

QList<int> Rates(const DeviceFile &dev, quint32 format, quint32 width, quint32 height)
{
    QList<int> rates;
    v4l2_frmivalenum ival{};
    ival.pixel_format = format;
    ival.width = width;
    ival.height = height;
    // Indices run from 0 until the driver refuses one.
    for (ival.index = 0; dev.ioctlOk(VIDIOC_ENUM_FRAMEINTERVALS, &ival); ++ival.index) {
        // Stepwise or continuous intervals are not listed, so 30 and 15 frames per second are
        // assumed.
        if (ival.type != V4L2_FRMIVAL_TYPE_DISCRETE) {
            rates << 30 << 15;
            break;
        }
        if (ival.discrete.numerator > 0)
            rates << int(ival.discrete.denominator / ival.discrete.numerator);
    }
    return rates;
}

} // namespace

namespace CameraDevices {

QString TestPatternName()
{
    return QStringLiteral("Test pattern");
}

bool TestPatternWanted()
{
    return !qEnvironmentVariableIsEmpty("QUORVANE_TEST_CAMERA");
}

QList<CaptureDriver> ListDrivers()
{
    QList<CaptureDriver> drivers;
    // Device nodes are not regular files, so QDir::System is needed to list them.
    QStringList names = QDir(QStringLiteral("/dev")).entryList({QStringLiteral("video*")}, QDir::System);
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) { return NumberOf(a) < NumberOf(b); });
    for (const QString &name : names) {
        const QString path = QStringLiteral("/dev/") + name;
        DeviceFile dev(path);
        v4l2_capability caps{};
        if (!dev.ok() || !dev.ioctlOk(VIDIOC_QUERYCAP, &caps))
            continue;
        // When the flag is set, device_caps describes this node alone rather than the whole
        // device.
        const quint32 which = (caps.capabilities & V4L2_CAP_DEVICE_CAPS) ? caps.device_caps : caps.capabilities;
        if (!(which & V4L2_CAP_VIDEO_CAPTURE))
            continue; // metadata nodes and output devices are no cameras
        drivers.append({QString::fromUtf8(reinterpret_cast<const char *>(caps.card)), path, false});
    }
    if (TestPatternWanted())
        drivers.append({TestPatternName(), QString(), true});
    return drivers;
}

QList<CaptureMode> Modes(const CaptureDriver &driver)
{
    if (driver.testPattern)
        return {{320, 240, 15}, {320, 240, 25}, {640, 480, 15}, {640, 480, 30}};
    QList<CaptureMode> modes;
    DeviceFile dev(driver.device);
    if (!dev.ok())
        return modes;
    v4l2_fmtdesc format{};
    format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    for (format.index = 0; dev.ioctlOk(VIDIOC_ENUM_FMT, &format); ++format.index) {
        v4l2_frmsizeenum size{};
        size.pixel_format = format.pixelformat;
        for (size.index = 0; dev.ioctlOk(VIDIOC_ENUM_FRAMESIZES, &size); ++size.index) {
            // Stepwise sizes end the sizes of this format.
            if (size.type != V4L2_FRMSIZE_TYPE_DISCRETE)
                break;
            for (int fps : Rates(dev, format.pixelformat, size.discrete.width, size.discrete.height)) {
                const CaptureMode mode{int(size.discrete.width), int(size.discrete.height), fps};
                // The same size and rate offered by several pixel formats is kept once, in the
                // order first found.
                if (!modes.contains(mode))
                    modes.append(mode);
            }
        }
    }
    return modes;
}

QList<DeviceControl> Controls(const CaptureDriver &driver)
{
    QList<DeviceControl> controls;
    if (driver.testPattern)
        return controls;
    DeviceFile dev(driver.device);
    if (!dev.ok())
        return controls;
    v4l2_queryctrl query{};
    // With this flag the driver returns the first control above the given id, so starting from the
    // bare flag walks all controls in order.
    query.id = V4L2_CTRL_FLAG_NEXT_CTRL;
    while (dev.ioctlOk(VIDIOC_QUERYCTRL, &query)) {
        // Only writable, active integer, boolean and menu controls are offered.
        const bool usable = !(query.flags & (V4L2_CTRL_FLAG_DISABLED | V4L2_CTRL_FLAG_READ_ONLY | V4L2_CTRL_FLAG_INACTIVE))
                            && (query.type == V4L2_CTRL_TYPE_INTEGER || query.type == V4L2_CTRL_TYPE_BOOLEAN
                                || query.type == V4L2_CTRL_TYPE_MENU);
        if (usable) {
            DeviceControl c;
            c.id = query.id;
            c.name = QString::fromUtf8(reinterpret_cast<const char *>(query.name));
            c.boolean = query.type == V4L2_CTRL_TYPE_BOOLEAN;
            c.minimum = query.minimum;
            c.maximum = query.maximum;
            // A step of 0 becomes 1.
            c.step = std::max(1, query.step);
            c.defaultValue = query.default_value;
            v4l2_control value{};
            value.id = query.id;
            // Falls back to the default when the current value cannot be read.
            c.value = dev.ioctlOk(VIDIOC_G_CTRL, &value) ? value.value : query.default_value;
            controls.append(c);
        }
        // Keeps the returned id and adds the flag to ask for the next control.
        query.id |= V4L2_CTRL_FLAG_NEXT_CTRL;
    }
    return controls;
}

bool SetControl(const CaptureDriver &driver, quint32 id, int value, QString *error)
{
    DeviceFile dev(driver.device);
    v4l2_control control{};
    control.id = id;
    control.value = value;
    // The error text comes from errno as the failed open or ioctl left it.
    if (driver.testPattern || !dev.ok() || !dev.ioctlOk(VIDIOC_S_CTRL, &control)) {
        if (error)
            *error = QStringLiteral("Could not change the setting of %1: %2")
                         .arg(driver.name, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    return true;
}

} // namespace CameraDevices

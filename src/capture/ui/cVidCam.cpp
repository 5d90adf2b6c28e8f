/*
 * Implements the camera widget on top of a CameraSession it owns, turning the session's signals
 * into this widget's CaptureError and CaptureEnded signals and into repaints. CaptureDrivers
 * caches the driver list in m_drivers, and ConnectDriver indexes into it. m_connected holds that
 * index, or -1, and IsConnected also needs the session to be open. Dialog choices live in
 * requestedMode and encoding: a new format reopens the current driver at once, while encoding is
 * read only by StartCapture. Painting shows the session's latest frame scaled to fit, and a left
 * click during a capture stops it.
 */
#include "capture/ui/cVidCam.h"

#include "capture/CameraSession.h"
#include "capture/ui/CameraDialogs.h"

#include <QFileInfo>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

cVidCam::cVidCam(QWidget *parent)
    : QWidget(parent)
    , m_session(new CameraSession(this))
{
    setObjectName(QStringLiteral("cVidCam1"));
    setMinimumSize(160, 120);
    setCursor(Qt::CrossCursor);
    // qOverload<> picks QWidget's no-argument update() among its overloads.
    connect(m_session, &CameraSession::frameReady, this, qOverload<>(&QWidget::update));
    connect(m_session, &CameraSession::captureError, this, [this](qint32 code, const QString &text) {
        // Only an error that leaves the session closed drops the connected index, so IsConnected
        // turns false; errors on an open session keep the connection.
        if (!m_session->isOpen())
            m_connected = -1;
        emit CaptureError(code, text);
        update();
    });
    connect(m_session, &CameraSession::captureStopped, this, [this](const QString &path) {
        emit CaptureEnded(path);
        update();
    });
}

cVidCam::~cVidCam()
{
    // Closes the session while the widget is still whole; the session object is deleted afterwards
    // as a child of this widget.
    m_session->close();
}

QStringList cVidCam::CaptureDrivers()
{
    // Each call replaces the cached list, so ConnectDriver's index refers to the latest read.
    m_drivers = CameraDevices::ListDrivers();
    QStringList names;
    for (const CaptureDriver &d : m_drivers)
        names << d.name;
    return names;
}

void cVidCam::ConnectDriver(int index)
{
    // Reads the list once when it was never read, so ConnectDriver also works without a prior
    // CaptureDrivers call.
    if (m_drivers.isEmpty())
        CaptureDrivers();
    // With two drivers, index 2 is refused here, before DisconnectDriver runs, so a bad index
    // leaves the current connection as it was.
    if (index < 0 || index >= m_drivers.size()) {
        emit CaptureError(ErrConnect, QStringLiteral("There is no capture driver number %1.").arg(index));
        return;
    }
    // Disconnecting first means a failed open leaves no driver connected and m_connected at -1.
    DisconnectDriver();
    QString error;
    if (!m_session->open(m_drivers.at(index), requestedMode, &error)) {
        emit CaptureError(ErrConnect, error);
        return;
    }
    m_connected = index;
    update();
}

void cVidCam::DisconnectDriver()
{
    m_session->close();
    m_connected = -1;
    update();
}

void cVidCam::reconnect()
{
    // The driver connected, whatever the list read since then says.
    if (!IsConnected() || IsCapturing())
        return;
    const CaptureDriver driver = m_session->driver();
    QString error;
    if (!m_session->open(driver, requestedMode, &error)) {
        m_connected = -1;
        emit CaptureError(ErrConnect, error);
    }
    update();
}

bool cVidCam::IsConnected() const
{
    // The index alone can be stale after the session closes on its own, so both conditions are
    // needed.
    return m_connected >= 0 && m_session->isOpen();
}

bool cVidCam::IsCapturing() const
{
    return m_session->isCapturing();
}

CaptureDriver cVidCam::ConnectedDriver() const
{
    return IsConnected() ? m_session->driver() : CaptureDriver();
}

void cVidCam::SetCaptureFile(QString &path)
{
    m_captureFile = path;
    emit CaptureFileSet(path);
}

void cVidCam::ShowFormatDialog()
{
    if (!IsConnected()) {
        emit CaptureError(ErrNotConnected, QStringLiteral("Connect a capture device first."));
        return;
    }
    // Modes are listed afresh for the connected driver, with the last requested mode preselected.
    CaptureFormatDialog dialog(CameraDevices::Modes(ConnectedDriver()), requestedMode, window());
    if (dialog.exec() != QDialog::Accepted)
        return;
    requestedMode = dialog.chosen();
    // While a capture runs, reconnect returns early, so the new mode then takes effect only at the
    // next connection.
    reconnect();
}

void cVidCam::ShowSourceDialog()
{
    if (!IsConnected()) {
        emit CaptureError(ErrNotConnected, QStringLiteral("Connect a capture device first."));
        return;
    }
    // The dialog's result is not used: it applies its changes itself and hands nothing back.
    CaptureSourceDialog dialog(ConnectedDriver(), window());
    dialog.exec();
}

void cVidCam::ShowCompressionDialog()
{
    // Needs no connection: only the stored encoding changes, and the next StartCapture uses it.
    CaptureCompressionDialog dialog(encoding, window());
    if (dialog.exec() == QDialog::Accepted)
        dialog.applyTo(encoding);
}

void cVidCam::ShowAudioFormatDialog()
{
    CaptureAudioFormatDialog dialog(encoding, window());
    if (dialog.exec() == QDialog::Accepted)
        dialog.applyTo(encoding);
}

void cVidCam::StartCapture(short, bool, short, bool &includeAudio, bool, bool, bool, bool, short)
{
    // The connection is checked before the file, so with neither set the error is ErrNotConnected.
    if (!IsConnected()) {
        emit CaptureError(ErrNotConnected, QStringLiteral("No capture device is connected."));
        return;
    }
    if (m_captureFile.isEmpty()) {
        emit CaptureError(ErrNoFile, QStringLiteral("No capture file is set."));
        return;
    }
    // A copy, so includeAudio affects only this capture and the stored encoding keeps the dialog's
    // choice.
    CaptureEncoding next = encoding;
    next.audio = includeAudio;
    QString error;
    if (!m_session->startCapture(m_captureFile, next, &error))
        emit CaptureError(ErrCapture, error);
    update();
}

void cVidCam::StopCapture()
{
    QString error;
    // Calling this with no capture running emits no error; CaptureEnded arrives through the
    // session's captureStopped signal.
    if (m_session->isCapturing() && !m_session->stopCapture(&error))
        emit CaptureError(ErrCapture, error);
    update();
}

void cVidCam::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    // Without an open session an empty frame, with width 0, selects the text branch below.
    const PreviewFrame frame = m_session->isOpen() ? m_session->latestFrame() : PreviewFrame();
    if (frame.width > 0) {
        // QImage wraps the frame's bytes without copying, 4 bytes per pixel per row; frame
        // outlives image in this block.
        const QImage image(reinterpret_cast<const uchar *>(frame.rgb32.constData()), frame.width, frame.height,
                           frame.width * 4, QImage::Format_RGB32);
        // A 640x480 frame in a 400x400 widget becomes 400x300 and is placed at (0, 50).
        QSize size = image.size().scaled(this->size(), Qt::KeepAspectRatio);
        const QRect target(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
        painter.drawImage(target, image);
    } else {
        painter.setPen(Qt::gray);
        painter.drawText(rect(), Qt::AlignCenter,
                         IsConnected() ? QStringLiteral("Waiting for pictures...")
                                       : QStringLiteral("No capture device connected"));
    }
    if (IsCapturing()) {
        painter.setPen(Qt::red);
        painter.drawText(rect().adjusted(8, 8, -8, -8), Qt::AlignTop | Qt::AlignLeft,
                         QStringLiteral("\u25CF Capturing - click the picture to stop"));
    }
}

void cVidCam::mousePressEvent(QMouseEvent *event)
{
    // Other buttons and clicks outside a capture do nothing here; the event always goes on to
    // QWidget.
    if (IsCapturing() && event->button() == Qt::LeftButton)
        StopCapture();
    QWidget::mousePressEvent(event);
}

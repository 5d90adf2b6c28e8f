#pragma once

#include "capture/CameraDevices.h"
#include "capture/CaptureWriter.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class CameraSession;

// The camera control behind the capture window: lists the capture drivers,
// connects one and draws its live preview, captures into the capture file
// (a mouse click on the preview ends the capture), and offers small dialogs
// for the picture format, the device's controls, the compression and the
// sound format; their choices apply to the next connection or capture.
// Failures are reported through CaptureError.
class cVidCam : public QWidget
{
    Q_OBJECT

public:
    enum ErrorCode : qint32 {
        ErrNotConnected = 1,
        ErrConnect = 2,
        ErrNoFile = 3,
        ErrCapture = 4,
        ErrDevice = 5,
    };

    explicit cVidCam(QWidget *parent = nullptr);
    ~cVidCam() override;

    // Driver names in driver order (the list is read again each time).
    QStringList CaptureDrivers();
    // Connects the driver at index of the list CaptureDrivers read last.
    void ConnectDriver(int index);
    void DisconnectDriver();
    void SetCaptureFile(QString &path);
    void ShowFormatDialog();
    void ShowSourceDialog();
    void ShowCompressionDialog();
    void ShowAudioFormatDialog();
    // Starts capturing into the capture file; sound from the default input
    // when includeAudio is true. The other arguments are accepted for their
    // callers and have no effect.
    void StartCapture(short framesPerSecond, bool, short, bool &includeAudio, bool, bool, bool, bool, short);
    // Ends a running capture with a complete file.
    void StopCapture();

    bool IsConnected() const;
    bool IsCapturing() const;
    QString CaptureFile() const { return m_captureFile; }
    CaptureDriver ConnectedDriver() const;
    CameraSession *Session() const { return m_session; }

    // The choices of the dialogs.
    CaptureMode requestedMode;
    CaptureEncoding encoding;

signals:
    void CaptureError(qint32 code, const QString &text);
    void CaptureFileSet(const QString &path);
    void CaptureEnded(const QString &path);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void reconnect();

    CameraSession *m_session = nullptr;
    QList<CaptureDriver> m_drivers;
    int m_connected = -1;
    QString m_captureFile;
};

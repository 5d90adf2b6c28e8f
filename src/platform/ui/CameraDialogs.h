#pragma once

#include "platform/camera/CameraDevices.h"
#include "platform/camera/CaptureWriter.h"

#include <QDialog>

class QComboBox;
class QSpinBox;

// The camera control's small dialogs. Each shows the current choice and
// hands back the new one when accepted.

// Picture size and rate from what the device offers.
class frmCaptureFormat : public QDialog
{
    Q_OBJECT
public:
    frmCaptureFormat(const QList<CaptureMode> &modes, const CaptureMode &current, QWidget *parent = nullptr);
    QComboBox *cboMode = nullptr;
    CaptureMode chosen() const;

private:
    QList<CaptureMode> m_modes;
};

// The device's controls (brightness, contrast...), changed at once.
class frmCaptureSource : public QDialog
{
    Q_OBJECT
public:
    frmCaptureSource(const CaptureDriver &driver, QWidget *parent = nullptr);
};

// Video codec and quality.
class frmCaptureCompression : public QDialog
{
    Q_OBJECT
public:
    frmCaptureCompression(const CaptureEncoding &current, QWidget *parent = nullptr);
    QComboBox *cboCodec = nullptr;
    QSpinBox *txtQuality = nullptr;
    void applyTo(CaptureEncoding &encoding) const;
};

// Sound rate and channels.
class frmCaptureAudioFormat : public QDialog
{
    Q_OBJECT
public:
    frmCaptureAudioFormat(const CaptureEncoding &current, QWidget *parent = nullptr);
    QComboBox *cboRate = nullptr;
    QComboBox *cboChannels = nullptr;
    void applyTo(CaptureEncoding &encoding) const;
};

#pragma once

#include "capture/CameraDevices.h"
#include "capture/CaptureWriter.h"

#include <QDialog>

class QComboBox;
class QSpinBox;

// The camera control's small dialogs. Each shows the current choice and
// hands back the new one when accepted.

// Picture size and rate from what the device offers.
class CaptureFormatDialog : public QDialog
{
    Q_OBJECT
public:
    CaptureFormatDialog(const QList<CaptureMode> &modes, const CaptureMode &current, QWidget *parent = nullptr);
    QComboBox *cboMode = nullptr;
    CaptureMode chosen() const;

private:
    QList<CaptureMode> m_modes;
};

// The device's controls (brightness, contrast...), changed at once.
class CaptureSourceDialog : public QDialog
{
    Q_OBJECT
public:
    CaptureSourceDialog(const CaptureDriver &driver, QWidget *parent = nullptr);
};

// Video codec and quality.
class CaptureCompressionDialog : public QDialog
{
    Q_OBJECT
public:
    CaptureCompressionDialog(const CaptureEncoding &current, QWidget *parent = nullptr);
    QComboBox *cboCodec = nullptr;
    QSpinBox *txtQuality = nullptr;
    void applyTo(CaptureEncoding &encoding) const;
};

// Sound rate and channels.
class CaptureAudioFormatDialog : public QDialog
{
    Q_OBJECT
public:
    CaptureAudioFormatDialog(const CaptureEncoding &current, QWidget *parent = nullptr);
    QComboBox *cboRate = nullptr;
    QComboBox *cboChannels = nullptr;
    void applyTo(CaptureEncoding &encoding) const;
};

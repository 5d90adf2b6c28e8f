/*
 * Builds the capture settings dialogs: video size and rate, device controls, compression and audio
 * format. Each dialog is named for lookup and gets a vertical layout holding a form, via FormOf;
 * most end with OK/Cancel via Finish. The format, compression and audio dialogs only fill their
 * widgets from the current settings, and the caller reads the choice back through chosen() or
 * applyTo() after accepting. The source dialog instead applies each device control the moment it
 * changes and shows any failure in a message box.
 */
#include "capture/ui/CameraDialogs.h"

#include "base/Dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

QDialogButtonBox *OkCancel(QDialog *dialog)
{
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

QFormLayout *FormOf(QDialog *dialog, const QString &title, const char *name)
{
    dialog->setObjectName(QLatin1String(name));
    dialog->setWindowTitle(title);
    auto *layout = new QVBoxLayout(dialog);
    auto *form = new QFormLayout;
    layout->addLayout(form);
    return form;
}

// Casts the layout that FormOf created, so it must be called after FormOf on the same dialog.
void Finish(QDialog *dialog)
{
    static_cast<QVBoxLayout *>(dialog->layout())->addWidget(OkCancel(dialog));
}

QString ModeText(const CaptureMode &m)
{
    return QStringLiteral("%1 x %2, %3 frames per second").arg(m.width).arg(m.height).arg(m.fps);
}

} // namespace

CaptureFormatDialog::CaptureFormatDialog(const QList<CaptureMode> &modes, const CaptureMode &current, QWidget *parent)
    : QDialog(parent)
    , m_modes(modes)
{
    QFormLayout *form = FormOf(this, QStringLiteral("Video Format"), "CaptureFormatDialog");
    cboMode = new QComboBox(this);
    cboMode->setObjectName(QStringLiteral("cboMode"));
    // Item 0 is the device default, so mode i in m_modes is item i + 1.
    cboMode->addItem(QStringLiteral("Device default"));
    for (const CaptureMode &m : modes)
        cboMode->addItem(ModeText(m));
    // A current mode that is not in the list gives -1, which selects item 0, the device default.
    const int at = int(modes.indexOf(current));
    cboMode->setCurrentIndex(at + 1);
    form->addRow(QStringLiteral("Size and rate:"), cboMode);
    Finish(this);
}

CaptureMode CaptureFormatDialog::chosen() const
{
    const int at = cboMode->currentIndex() - 1;
    // The device default, or any index outside the list, yields a default-constructed CaptureMode.
    return at >= 0 && at < m_modes.size() ? m_modes.at(at) : CaptureMode();
}

CaptureSourceDialog::CaptureSourceDialog(const CaptureDriver &driver, QWidget *parent)
    : QDialog(parent)
{
    QFormLayout *form = FormOf(this, QStringLiteral("Video Source"), "CaptureSourceDialog");
    // Controls are read once, when the dialog is built.
    const QList<DeviceControl> controls = CameraDevices::Controls(driver);
    if (controls.isEmpty())
        form->addRow(new QLabel(QStringLiteral("%1 has no adjustable settings.").arg(driver.name), this));
    for (const DeviceControl &c : controls) {
        QWidget *editor;
        if (c.boolean) {
            auto *box = new QCheckBox(this);
            box->setChecked(c.value != 0);
            // driver and c are captured by value, so each handler keeps its own control after the
            // loop moves on.
            connect(box, &QCheckBox::toggled, this, [this, driver, c](bool on) {
                QString error;
                if (!CameraDevices::SetControl(driver, c.id, on ? 1 : 0, &error))
                    dialogs().messageBox(this, error, MsgButtons::OK, MsgIcon::Information);
            });
            editor = box;
        } else {
            auto *slider = new QSlider(Qt::Horizontal, this);
            slider->setRange(c.minimum, c.maximum);
            slider->setSingleStep(c.step);
            slider->setValue(c.value);
            // The value is sent when the user lets go of the handle, so a drag sends one setting,
            // not one per step.
            connect(slider, &QSlider::sliderReleased, this, [this, driver, c, slider] {
                QString error;
                if (!CameraDevices::SetControl(driver, c.id, slider->value(), &error))
                    dialogs().messageBox(this, error, MsgButtons::OK, MsgIcon::Information);
            });
            editor = slider;
        }
        form->addRow(c.name + QLatin1Char(':'), editor);
    }
    auto *close = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // The single Close button emits rejected; it is mapped to accept because the settings have
    // already been applied.
    connect(close, &QDialogButtonBox::rejected, this, &QDialog::accept);
    static_cast<QVBoxLayout *>(layout())->addWidget(close);
}

CaptureCompressionDialog::CaptureCompressionDialog(const CaptureEncoding &current, QWidget *parent)
    : QDialog(parent)
{
    QFormLayout *form = FormOf(this, QStringLiteral("Video Compression"), "CaptureCompressionDialog");
    cboCodec = new QComboBox(this);
    cboCodec->setObjectName(QStringLiteral("cboCodec"));
    cboCodec->addItem(QStringLiteral("Motion JPEG"), QStringLiteral("mjpeg"));
    cboCodec->addItem(QStringLiteral("MPEG-4"), QStringLiteral("mpeg4"));
    // Any codec other than mpeg4 shows as Motion JPEG.
    cboCodec->setCurrentIndex(current.videoCodec == QLatin1String("mpeg4") ? 1 : 0);
    txtQuality = new QSpinBox(this);
    txtQuality->setObjectName(QStringLiteral("txtQuality"));
    // Shown as 1 (smallest file) to 30 (best picture).
    txtQuality->setRange(1, 30);
    // The quantiser is inverted for display: 4 shows as 28, 31 as 1 and 2 as 30; the clamp keeps
    // the result within the spin box range.
    txtQuality->setValue(32 - std::clamp(current.quality, 2, 31));
    form->addRow(QStringLiteral("Codec:"), cboCodec);
    form->addRow(QStringLiteral("Quality (1-30):"), txtQuality);
    Finish(this);
}

void CaptureCompressionDialog::applyTo(CaptureEncoding &encoding) const
{
    encoding.videoCodec = cboCodec->currentData().toString();
    // The inverse of the constructor's mapping: 28 gives back quantiser 4.
    encoding.quality = 32 - txtQuality->value();
}

CaptureAudioFormatDialog::CaptureAudioFormatDialog(const CaptureEncoding &current, QWidget *parent)
    : QDialog(parent)
{
    QFormLayout *form = FormOf(this, QStringLiteral("Audio Format"), "CaptureAudioFormatDialog");
    cboRate = new QComboBox(this);
    cboRate->setObjectName(QStringLiteral("cboRate"));
    for (const char *rate : {"8000", "11025", "22050", "32000", "44100", "48000"})
        cboRate->addItem(QLatin1String(rate));
    // A rate not among the items matches nothing, so the first item, 8000, stays selected.
    cboRate->setCurrentText(QString::number(current.sampleRate));
    cboChannels = new QComboBox(this);
    cboChannels->setObjectName(QStringLiteral("cboChannels"));
    cboChannels->addItems({QStringLiteral("Mono"), QStringLiteral("Stereo")});
    // Any channel count other than 1 shows Stereo and is written back as 2.
    cboChannels->setCurrentIndex(current.channels == 1 ? 0 : 1);
    form->addRow(QStringLiteral("Samples per second:"), cboRate);
    form->addRow(QStringLiteral("Channels:"), cboChannels);
    Finish(this);
}

void CaptureAudioFormatDialog::applyTo(CaptureEncoding &encoding) const
{
    // The box is not editable, so the text is always one of the listed rates.
    encoding.sampleRate = cboRate->currentText().toInt();
    encoding.channels = cboChannels->currentIndex() == 0 ? 1 : 2;
}

/*
 * Converts between QColor and the stored colour value, whose top bit selects a palette colour
 * instead of red, green and blue bytes; it also reorders that value for scripts and parses it from
 * decimal text.
 */
#include "base/ui/Colors.h"

#include <QApplication>
#include <QPalette>

#include <optional>

namespace {

// Maps the low-byte index of a system colour value to the application palette; any index not
// listed falls back to the button face.
QColor systemColor(int index)
{
    const QPalette palette = QApplication::palette();
    switch (index) {
    case 5:
        return palette.color(QPalette::Base);            // window background
    case 8:
        return palette.color(QPalette::Text);            // window text
    case 13:
        return palette.color(QPalette::Highlight);      // highlight
    case 14:
        return palette.color(QPalette::HighlightedText);
    case 18:
        return palette.color(QPalette::ButtonText);     // button text
    default:
        return palette.color(QPalette::Button);         // button face and the rest
    }
}

} // namespace

qint64 ColorRefFromQColor(const QColor &color)
{
    return qint64(color.red()) | (qint64(color.green()) << 8) | (qint64(color.blue()) << 16);
}

QColor QColorFromColorRef(qint64 value)
{
    // Only the low 32 bits count, so -2147483633 becomes 0x8000000F: the top bit is set, the index
    // is 15 and the result is the button face.
    const quint32 v = quint32(value);
    if (v & 0x80000000u)
        return systemColor(int(v & 0xFF));
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

qint64 RgbNumberFromColorRef(qint64 value)
{
    const QColor c = QColorFromColorRef(value);
    return (qint64(c.red()) << 16) | (qint64(c.green()) << 8) | qint64(c.blue());
}

std::optional<QColor> ColorFromText(const QString &text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return QColorFromColorRef(value);
}

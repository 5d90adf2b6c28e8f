/*
 * Small helpers that set colours, icons and link looks on widgets through their palettes, for the
 * program's windows. The colours come from the product profile's background text and from
 * g_Options' application and font colours.
 */
#include "options/ui/WindowLook.h"

#include "base/ProductProfile.h"
#include "base/ui/Colors.h"
#include "options/OptionsRecord.h"

#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QPalette>
#include <QWidget>

void SetBackground(QWidget *widget, const QColor &color)
{
    if (!widget)
        return;
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    widget->setPalette(palette);
    // Without auto fill a plain widget does not paint its Window role, so the colour would not
    // show.
    widget->setAutoFillBackground(true);
}

void SetTextColor(QWidget *widget, const QColor &color)
{
    if (!widget)
        return;
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    // Three roles are set so that labels, edit boxes and buttons all take the colour.
    palette.setColor(QPalette::Text, color);
    palette.setColor(QPalette::ButtonText, color);
    widget->setPalette(palette);
}

void SetLinkColor(QWidget *widget, const QColor &color)
{
    if (!widget)
        return;
    QPalette palette = widget->palette();
    // The disabled colour comes from the application palette for this widget's type, not from the
    // widget's own palette.
    const QColor disabled = QApplication::palette(widget).color(QPalette::Disabled, QPalette::WindowText);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text}) {
        palette.setColor(QPalette::Active, role, color);
        palette.setColor(QPalette::Inactive, role, color);
        palette.setColor(QPalette::Disabled, role, disabled);
    }
    widget->setPalette(palette);
}

void SetBoxColors(QPalette &palette, const QColor &background, const QColor &text)
{
    palette.setColor(QPalette::Base, background);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, background);
    palette.setColor(QPalette::ButtonText, text);
}

void ApplyProfileBackground(QWidget *window)
{
    if (!window)
        return;
    const auto color = ColorFromText(g_sBackColor);
    // Nothing changes when the profile's text is not a colour.
    if (color)
        SetBackground(window, *color);
}

QLabel *MakeLinkLabel(const QString &text)
{
    auto *label = new QLabel(text);
    QFont font = label->font();
    font.setUnderline(true);
    label->setFont(font);
    label->setCursor(Qt::PointingHandCursor);
    SetLinkColor(label, QColor(Qt::blue));
    return label;
}

void SetWindowIconNamed(QWidget *window, const QString &themeName)
{
    if (!window)
        return;
    const QIcon fallback(QStringLiteral(":/icons/quorvane.svg"));
    // With no theme name the bundled icon is used directly. Otherwise the theme icon is used,
    // falling back to the bundled one when the theme lacks it.
    window->setWindowIcon(themeName.isEmpty() ? fallback : QIcon::fromTheme(themeName, fallback));
}

QColor TitleTextColor()
{
    const QColor band = QColorFromColorRef(g_Options.lAppColor);
    const QColor text = QColorFromColorRef(g_Options.lFontColor);
    if (text != band)
        return text;
    // This runs only when the font colour equals the band colour: a band whose lightness is above
    // 128 gets black text, and a darker one gets white.
    return band.lightness() > 128 ? QColor(Qt::black) : QColor(Qt::white);
}

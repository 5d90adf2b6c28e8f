#pragma once

#include "base/ui/Icons.h"

#include <QColor>
#include <QIcon>
#include <QString>
#include <QStyle>
#include <QWidget>

class QLabel;
class QWidget;

// Shared looks of the program's windows.

// Gives a new control its name (the object name tests and other windows
// find it by) and, when given, its parent; returns the control.
template <typename T>
T *named(T *widget, const char *name, QWidget *parent = nullptr)
{
    widget->setObjectName(QLatin1String(name));
    if (parent)
        widget->setParent(parent);
    return widget;
}

// Fills the widget's background with the colour.
void SetBackground(QWidget *widget, const QColor &color);
// Sets the widget's text colour.
void SetTextColor(QWidget *widget, const QColor &color);
// A link's colour while it is enabled; disabled, it takes the desktop's
// colour of disabled text, so it looks disabled.
void SetLinkColor(QWidget *widget, const QColor &color);
// A box's background and text colours, for editable boxes (base, text) and
// drop-down lists (button, button text) alike.
void SetBoxColors(QPalette &palette, const QColor &background, const QColor &text);
// Gives the window the product profile's background colour, when the profile
// names one.
void ApplyProfileBackground(QWidget *window);
// A blue, underlined label with a hand pointer that acts as a link.
QLabel *MakeLinkLabel(const QString &text);
// Sets the program's icon on a window, from the theme name with the bundled
// icon as fallback.
void SetWindowIconNamed(QWidget *window, const QString &themeName = QString());

// The text colour of title bands: the options' font colour, or white or
// black against the application colour when the two are the same (as with
// no colours stored), so the title never vanishes.
QColor TitleTextColor();

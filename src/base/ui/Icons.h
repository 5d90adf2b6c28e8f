#pragma once

#include <QIcon>
#include <QStyle>

// An icon of the desktop's icon theme, or the style's own picture when the
// theme has none.
QIcon ThemeIcon(const char *themeName, QStyle::StandardPixmap fallback);

// The icon of a menu image number, from the desktop's icon theme.
QIcon MenuIcon(int number);

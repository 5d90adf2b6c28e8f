#pragma once

#include <QIcon>

// The pictures of the creator's image list: the effect icon numbers of the
// effects list, menu and page tree, and the tool bar buttons. Theme icons
// with the style's own pictures as fallback; numbers the main window's menu
// image list also knows come from there.
QIcon EffectIcon(int number);

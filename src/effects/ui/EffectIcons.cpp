/*
 * Maps an effect icon number to a theme icon name with a style standard pixmap as fallback, using
 * a map built once on the first call. Numbers missing from the map go to MenuIcon.
 */
#include "effects/ui/EffectIcons.h"

#include "base/ui/Icons.h"
#include "options/ui/WindowLook.h"

#include <QMap>

QIcon EffectIcon(int number)
{
    struct Icon
    {
        const char *theme;
        QStyle::StandardPixmap fallback;
    };
    static const QMap<int, Icon> icons = {
        {2, {"list-add", QStyle::SP_FileDialogNewFolder}},
        {3, {"list-remove", QStyle::SP_TrashIcon}},
        {5, {"document-save-as", QStyle::SP_DialogSaveButton}},
        {17, {"audio-x-generic", QStyle::SP_MediaVolume}},
        {20, {"applications-graphics", QStyle::SP_DesktopIcon}},
        {21, {"object-rotate-left", QStyle::SP_BrowserReload}},
        {22, {"insert-text", QStyle::SP_FileDialogDetailedView}},
        {23, {"media-seek-backward", QStyle::SP_MediaSeekBackward}},
        {24, {"object-flip-horizontal", QStyle::SP_ArrowRight}},
        {25, {"view-fullscreen", QStyle::SP_TitleBarMaxButton}},
        {26, {"transform-crop", QStyle::SP_TitleBarNormalButton}},
        {27, {"view-restore", QStyle::SP_TitleBarShadeButton}},
        {28, {"image-x-generic", QStyle::SP_FileDialogContentsView}},
        {29, {"image-x-generic", QStyle::SP_FileDialogInfoView}},
        {30, {"weather-clear-night", QStyle::SP_MediaStop}},
    };
    const auto icon = icons.constFind(number);
    // For example 26 gives ThemeIcon("transform-crop", SP_TitleBarNormalButton), while 1, which is
    // not in the map, gives MenuIcon(1); 28 and 29 share a theme name and differ only in fallback.
    return icon == icons.constEnd() ? MenuIcon(number) : ThemeIcon(icon->theme, icon->fallback);
}

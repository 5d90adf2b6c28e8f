/*
 * Looks icons up by name in the desktop's icon theme, falling back to a standard picture of the
 * application style, and maps the program's menu image numbers to such name and fallback pairs.
 * MenuIcon builds its table once and resolves each icon through ThemeIcon on every call.
 */
#include "base/ui/Icons.h"

#include <QApplication>
#include <QMap>

QIcon ThemeIcon(const char *themeName, QStyle::StandardPixmap fallback)
{
    QIcon icon = QIcon::fromTheme(QLatin1String(themeName));
    // Without a QApplication there is no style to ask, so a missing theme icon stays a null QIcon.
    if (icon.isNull() && QApplication::instance())
        icon = QApplication::style()->standardIcon(fallback);
    return icon;
}

QIcon MenuIcon(int number)
{
    struct Icon
    {
        const char *theme;
        QStyle::StandardPixmap fallback;
    };
    // Built on the first call and kept for the process. The numbers are sparse, and 32 and 49
    // share the same pair, so they give the same picture.
    static const QMap<int, Icon> icons = {{0, {"go-up", QStyle::SP_ArrowUp}},
                                          {1, {"go-down", QStyle::SP_ArrowDown}},
                                          {4, {"document-open", QStyle::SP_DialogOpenButton}},
                                          {7, {"media-record", QStyle::SP_MediaPlay}},
                                          {8, {"accessories-text-editor", QStyle::SP_FileDialogContentsView}},
                                          {12, {"help-contents", QStyle::SP_DialogHelpButton}},
                                          {14, {"text-x-generic", QStyle::SP_FileIcon}},
                                          {19, {"applications-graphics", QStyle::SP_DesktopIcon}},
                                          {20, {"audio-input-microphone", QStyle::SP_MediaVolume}},
                                          {21, {"camera-web", QStyle::SP_ComputerIcon}},
                                          {22, {"help-about", QStyle::SP_MessageBoxInformation}},
                                          {23, {"media-playlist-repeat", QStyle::SP_BrowserReload}},
                                          {24, {"dialog-information", QStyle::SP_MessageBoxInformation}},
                                          {27, {"edit-clear-all", QStyle::SP_DialogResetButton}},
                                          {32, {"edit-rename", QStyle::SP_FileDialogDetailedView}},
                                          {38, {"media-playback-start", QStyle::SP_MediaPlay}},
                                          {48, {"document-new", QStyle::SP_FileDialogNewFolder}},
                                          {49, {"edit-rename", QStyle::SP_FileDialogDetailedView}},
                                          {50, {"edit-delete", QStyle::SP_TrashIcon}},
                                          {51, {"document-properties", QStyle::SP_FileDialogInfoView}},
                                          {64, {"insert-link", QStyle::SP_ArrowRight}},
                                          {66, {"media-optical", QStyle::SP_DriveCDIcon}},
                                          {74, {"checkbox", QStyle::SP_DialogApplyButton}},
                                          {80, {"go-top", QStyle::SP_MediaSkipBackward}},
                                          {81, {"go-bottom", QStyle::SP_MediaSkipForward}}};
    const auto icon = icons.constFind(number);
    // A number missing from the table, such as 2, gives a null QIcon. A listed number is looked up
    // again on each call: 0 gives go-up, or the style's up arrow when the theme has none.
    return icon == icons.constEnd() ? QIcon() : ThemeIcon(icon->theme, icon->fallback);
}

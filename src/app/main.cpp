#include "base/ProductProfile.h"
#include "core/ui/Startup.h"
#include "player/ui/ExternalPlayerWindow.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>

#include <cstdio>
#include <cstring>

namespace {

const char kUsage[] = "Usage: quorvane [-st]\n"
                      "       quorvane --prepare\n"
                      "       quorvane --play FILE\n"
                      "       quorvane --install\n"
                      "       quorvane --version\n"
                      "       quorvane --help\n"
                      "\n"
                      "Starts the Quorvane media converter window.\n"
                      "\n"
                      "  -st          start with no visible window\n"
                      "  --prepare    create the settings file and the application folder where they\n"
                      "               are missing (as --install does), then start; the desktop menu\n"
                      "               entry starts the program this way\n"
                      "  --play FILE  open FILE in the player window alone; ends when it closes,\n"
                      "               with status 1 and the reason when nothing of FILE can be played\n"
                      "  --install    create the settings file and the application folder with the\n"
                      "               stock scenarios where missing, print what was made, and end\n"
                      "  --version    print the program's version and end\n"
                      "  --help       print this text and end\n";

// The desktop entry the windows belong to, so a Wayland session shows
// them with the menu entry's name and icon.
void nameDesktopEntry()
{
    QGuiApplication::setDesktopFileName(QStringLiteral("com.delvantic.Quorvane"));
}

} // namespace

int main(int argc, char *argv[])
{
    // The texts and the install step need no display.
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        SetProductProfile();
        std::printf("quorvane %s\n", qPrintable(g_sAppFullVersion));
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--install") == 0) {
        QCoreApplication app(argc, argv);
        return Startup::install();
    }
    // "--play FILE": the separate player window alone, without settings or
    // main window; the program ends when the window closes, with 1 and the
    // reason on standard error when nothing of the file can be played.
    if (argc >= 2 && std::strcmp(argv[1], "--play") == 0) {
        if (argc != 3) {
            std::fprintf(stderr, "usage: %s --play FILE\n", argv[0]);
            return 2;
        }
        QApplication app(argc, argv);
        nameDesktopEntry();
        return PlayFileAlone(QString::fromLocal8Bit(argv[2]));
    }
    QApplication app(argc, argv);
    nameDesktopEntry();
    // "--prepare": a first start from the desktop menu finds the settings
    // file and the application folder in place; then the start as usual.
    if (argc == 2 && std::strcmp(argv[1], "--prepare") == 0)
        Startup::install();
    return Startup::run(app);
}

#include "core/ui/Startup.h"
#include "player/ui/ExternalPlayerWindow.h"

#include <QApplication>
#include <QCoreApplication>

#include <cstdio>
#include <cstring>

int main(int argc, char *argv[])
{
    // The install step needs no display.
    if (argc == 2 && std::strcmp(argv[1], "--install") == 0) {
        QCoreApplication app(argc, argv);
        return Startup::install();
    }
    // "--play FILE": the separate player window alone, without settings or
    // main window; the program ends when the window closes.
    if (argc >= 2 && std::strcmp(argv[1], "--play") == 0) {
        if (argc != 3) {
            std::fprintf(stderr, "usage: %s --play FILE\n", argv[0]);
            return 2;
        }
        QApplication app(argc, argv);
        OpenExternalPlayer(QString::fromLocal8Bit(argv[2]));
        return app.exec();
    }
    QApplication app(argc, argv);
    return Startup::run(app);
}

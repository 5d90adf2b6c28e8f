#include "core/ui/Startup.h"

#include <QApplication>
#include <QCoreApplication>

#include <cstring>

int main(int argc, char *argv[])
{
    // The install step needs no display.
    if (argc == 2 && std::strcmp(argv[1], "--install") == 0) {
        QCoreApplication app(argc, argv);
        return Startup::install();
    }
    QApplication app(argc, argv);
    return Startup::run(app);
}

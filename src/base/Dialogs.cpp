/*
 * Picks the dialog service and supplies the one used without a window. dialogs() returns the
 * test-installed service, else the desktop one set at start, else a function-static
 * HeadlessDialogs. The headless service prints each message to the standard error stream and gives
 * the refusing answer of its button set, with empty results for the file, folder and colour
 * choices.
 */
#include "base/Dialogs.h"

#include <cstdio>

namespace {

Dialogs *g_installed = nullptr;
Dialogs *g_desktop = nullptr;

MsgAnswer refusingAnswer(MsgButtons buttons)
{
    // Each button set maps to the answer that changes nothing: YesNo gives No, AbortRetryIgnore
    // gives Abort, OK gives OK, and any set with Cancel gives Cancel.
    switch (buttons) {
    case MsgButtons::OK:
        return MsgAnswer::OK;
    case MsgButtons::YesNo:
        return MsgAnswer::No;
    case MsgButtons::AbortRetryIgnore:
        return MsgAnswer::Abort;
    case MsgButtons::OKCancel:
    case MsgButtons::YesNoCancel:
    case MsgButtons::RetryCancel:
        return MsgAnswer::Cancel;
    }
    // Reached only for a value outside the enumeration.
    return MsgAnswer::Cancel;
}

} // namespace

MsgAnswer HeadlessDialogs::messageBox(QWidget *, const QString &text, MsgButtons buttons, MsgIcon, const QString &title)
{
    const QString heading = title.isEmpty() ? QString() : title + QStringLiteral(": ");
    // simplified() turns line breaks and runs of spaces into single spaces, so each message prints
    // as one line.
    std::fprintf(stderr, "%s\n", qPrintable(heading + text.simplified()));
    return refusingAnswer(buttons);
}

QStringList HeadlessDialogs::openFiles(QWidget *, const QString &, const QString &, const QString &, bool)
{
    return {};
}

QString HeadlessDialogs::saveFile(QWidget *, const QString &, const QString &, const QString &)
{
    return {};
}

QString HeadlessDialogs::browseFolder(QWidget *, const QString &, const QString &)
{
    return {};
}

qint64 HeadlessDialogs::chooseColor(QWidget *)
{
    // -1 is the chooser's cancelled value.
    return -1;
}

Dialogs &dialogs()
{
    static HeadlessDialogs headless;
    if (g_installed)
        return *g_installed;
    return g_desktop ? *g_desktop : headless;
}

void setDialogs(Dialogs *service)
{
    g_installed = service;
}

void setDesktopDialogs(Dialogs *service)
{
    g_desktop = service;
}

QVector<quint32> DefaultCustomColorsRgb()
{
    QVector<quint32> colors = {0x8B9BB8, 0xBCD5FE, 0x73ACB7, 0xC8F9C6, 0xBDC2FD, 0xC8F9FF, 0x6CD5D2, 0xECA4EC};
    // Eight further copies of one value fill the list to the sixteen custom colours.
    for (int i = 0; i < 8; ++i)
        colors << 0xA0A0A0;
    return colors;
}

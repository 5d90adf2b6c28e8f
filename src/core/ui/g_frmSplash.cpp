/*
 * Builds a frameless, always-on-top splash window with a title band, a version line and a status
 * line pinned to the bottom by a stretch, and keeps one file-wide guarded pointer to the window on
 * screen. Loading code registers the window with SetSplashWindow and then writes progress through
 * SetSplashStatus, which reads that pointer. Because the window deletes itself on close, the
 * pointer turns null and later status calls do nothing.
 */
#include "core/ui/g_frmSplash.h"

#include "base/ProductProfile.h"
#include "base/ui/Colors.h"
#include "options/OptionsRecord.h"
#include "options/ui/WindowLook.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace {
// A QPointer clears itself when the widget is destroyed, so SplashWindow returns nullptr once the
// window has closed, without SetSplashWindow being called again.
QPointer<g_frmSplash> g_splash;
}

g_frmSplash *SplashWindow()
{
    return g_splash;
}

void SetSplashWindow(g_frmSplash *splash)
{
    g_splash = splash;
}

g_frmSplash::g_frmSplash(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("g_frmSplash"));
    // Closing, including by double click, deletes the window, which nulls g_splash.
    setAttribute(Qt::WA_DeleteOnClose);
    SetWindowIconNamed(this);
    setWindowTitle(ApplicationTitle());
    setFixedSize(420, 200);

    auto *layout = new QVBoxLayout(this);
    picTitle = new QFrame;
    picTitle->setObjectName(QStringLiteral("picTitle"));
    picTitle->setFixedHeight(36);
    auto *titleLayout = new QVBoxLayout(picTitle);
    lblAppTitle = new QLabel(ApplicationTitle());
    lblAppTitle->setObjectName(QStringLiteral("lblAppTitle"));
    QFont titleFont = lblAppTitle->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(14);
    lblAppTitle->setFont(titleFont);
    titleLayout->addWidget(lblAppTitle);
    lblVersion = new QLabel(QStringLiteral("Version ") + g_sAppFullVersion);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    lblStat = new QLabel;
    lblStat->setObjectName(QStringLiteral("lblStat"));
    layout->addWidget(picTitle);
    layout->addWidget(lblVersion);
    layout->addStretch();
    layout->addWidget(lblStat);

    // The colour is applied only when g_sBackColor parses; the title frame gets it as well so the
    // band matches the window.
    if (const auto back = ColorFromText(g_sBackColor)) {
        SetBackground(this, *back);
        SetBackground(picTitle, *back);
    }
}

void g_frmSplash::FadeIn()
{
    for (int alpha = 0; alpha <= 250; alpha += 10) {
        setWindowOpacity(alpha / 255.0);
        QElapsedTimer timer;
        timer.start();
        // Each step keeps handling events until more than 5 ms have passed, so the fade takes at
        // least about 26 × 6 ms.
        while (timer.elapsed() <= 5)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    setWindowOpacity(1.0);
}

void g_frmSplash::mouseDoubleClickEvent(QMouseEvent *)
{
    close();
}

void SetSplashStatus(const QString &text)
{
    if (!g_Options.bDisplaySplash || !g_splash)
        return;
    g_splash->lblStat->setText(text);
    // repaint paints at once, because the loading code may not return to the event loop before it
    // sets the next status.
    g_splash->lblStat->repaint();
}

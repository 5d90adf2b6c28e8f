#pragma once

#include <QWidget>

class QFrame;
class QLabel;

// The splash window shown while the program loads: title, version and a
// status line; fades in; a double click closes it.
class g_frmSplash : public QWidget
{
    Q_OBJECT

public:
    explicit g_frmSplash(QWidget *parent = nullptr);

    // Raises the opacity from transparent to opaque in 26 steps, letting
    // pending events run between them.
    void FadeIn();

    QFrame *picTitle = nullptr;
    QLabel *lblAppTitle = nullptr;
    QLabel *lblVersion = nullptr;
    QLabel *lblStat = nullptr;

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
};

// Writes the status line of the splash window while the display-splash
// option is on; does nothing when no splash is shown.
void SetSplashStatus(const QString &text);
// The splash window on screen, or nullptr.
g_frmSplash *SplashWindow();
void SetSplashWindow(g_frmSplash *splash);

/*
 * Builds and colours the title band that the capture windows share, and provides small layout
 * helpers. BuildTitleBand creates the band's widgets. ApplyCaptureLook then paints them from
 * g_Options and the product profile, so the colours shown are those in force when it is called.
 */
#include "options/ui/CaptureLook.h"

#include "base/AppPaths.h"
#include "base/ProductProfile.h"
#include "base/ui/Colors.h"
#include "options/OptionsRecord.h"
#include "options/ui/WindowLook.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

TitleBand BuildTitleBand(QWidget *window, const QString &title, const QString &description)
{
    TitleBand band;
    // The band frame is parented to the window; named parents the labels and the button to the
    // frame.
    band.picTitle = named(new QFrame(window), "picTitle");
    band.picTitle->setAutoFillBackground(true);
    band.lblTitle = named(new QLabel(title), "lblTitle", band.picTitle);
    MakeBold(band.lblTitle);
    band.lblTitleDesc = named(new QLabel(description), "lblTitleDesc", band.picTitle);
    band.lblTitleDesc->setWordWrap(true);
    band.cmdHelp = named(new QPushButton(QStringLiteral("Help")), "cmdHelp", band.picTitle);
    auto *texts = new QVBoxLayout;
    texts->addWidget(band.lblTitle);
    texts->addWidget(band.lblTitleDesc);
    auto *layout = new QHBoxLayout(band.picTitle);
    layout->addLayout(texts, 1);
    layout->addWidget(band.cmdHelp, 0, Qt::AlignTop);
    return band;
}

void ApplyCaptureLook(QWidget *window, const TitleBand &band)
{
    SetWindowIconNamed(window);
    ApplyProfileBackground(window);
    QPalette title = band.picTitle->palette();
    title.setColor(QPalette::Window, QColorFromColorRef(g_Options.lAppColor));
    title.setColor(QPalette::WindowText, TitleTextColor());
    if (!g_sPicTitle.isEmpty()) {
        // A picture named by the profile and found under the application folder's View/ replaces
        // the plain colour as the band's brush. A missing or unreadable file leaves the colour.
        const QPixmap picture(AppPaths::inApplicationFolder(QStringLiteral("View/") + g_sPicTitle));
        if (!picture.isNull())
            title.setBrush(QPalette::Window, QBrush(picture));
    }
    band.picTitle->setPalette(title);
    // The labels get the same palette, so their text takes the title text colour.
    band.lblTitle->setPalette(title);
    band.lblTitleDesc->setPalette(title);
}

void MakeBold(QWidget *widget)
{
    QFont font = widget->font();
    font.setBold(true);
    widget->setFont(font);
}

void CentreWindow(QWidget *window, QWidget *owner)
{
    QRect area;
    if (owner && owner->isVisible())
        area = owner->frameGeometry();
    else if (const QScreen *screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    // A visible owner gives its frame; otherwise the primary screen's free area is used, and with
    // neither the window does not move. Example: an owner frame at 100,100 of 800x600 has centre
    // 499,399, so a 400x300 window moves to 299,249.
    if (area.isValid())
        window->move(area.center() - QPoint(window->width() / 2, window->height() / 2));
}

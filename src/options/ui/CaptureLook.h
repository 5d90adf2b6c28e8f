#pragma once

#include <QString>

class QFrame;
class QLabel;
class QPushButton;
class QWidget;

// The title band both capture windows open with: bold title, description
// and a "Help" button on the options' application colour.
struct TitleBand
{
    QFrame *picTitle = nullptr;
    QLabel *lblTitle = nullptr;
    QLabel *lblTitleDesc = nullptr;
    QPushButton *cmdHelp = nullptr;
};

TitleBand BuildTitleBand(QWidget *window, const QString &title, const QString &description);

// Band and label colours from the options, window background and title
// picture from the product profile, the program's icon.
void ApplyCaptureLook(QWidget *window, const TitleBand &band);

// Makes the widget's text bold.
void MakeBold(QWidget *widget);

// Places a top-level window at the centre of its owner, or of the screen
// when it has none.
void CentreWindow(QWidget *window, QWidget *owner);

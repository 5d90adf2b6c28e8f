#pragma once

#include <QObject>
#include <QString>

class QKeyEvent;
class QWidget;

// The key filter of every number box of the program. A digit, "-" or
// Backspace passes; any other typed character is swallowed and a balloon
// tip "Numbers only." appears at the box. Keys that type nothing (arrows,
// Delete, Tab, Enter) and shortcuts with Ctrl or Alt pass, so pasting is
// not filtered and the default button still answers Enter.
//
// Returns true when the key was swallowed.
bool FilterNumberKey(QWidget *box, QKeyEvent *event);

// The balloon tip's text.
QString NumberKeyBalloonText();

// Installs the filter on a QLineEdit, or on a QComboBox (its edit field
// when it is editable). The balloon appears at the given widget.
void InstallNumberKeyFilter(QWidget *box);

// The event filter object behind InstallNumberKeyFilter; one is shared by
// every box.
class NumberKeyFilter : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    static NumberKeyFilter *instance();

    // How many keys were swallowed so far, for tests and diagnostics.
    static int swallowedCount();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

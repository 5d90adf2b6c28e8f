#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// Asks for the name of a new scenario and saves the editor's current
// settings under it.
class frmNewScenario : public QDialog
{
    Q_OBJECT

public:
    explicit frmNewScenario(QWidget *parent = nullptr);

    QLineEdit *txtScenarioName = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;

    void cmdOK_Click();
    void cmdCancel_Click();

    // The message for a name that cannot be used, empty when the name is
    // acceptable (a name of an existing scenario is checked separately).
    static QString NameProblem(const QString &name);
};

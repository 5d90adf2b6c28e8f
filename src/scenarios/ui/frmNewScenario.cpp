/*
 * Asks for a name and stores the scenario editor's current settings under it as a new scenario. OK
 * checks the name, first that it is usable and then that it does not exist yet, and writes the
 * scenario before it touches the editor's list. Any failure keeps the window open with focus in
 * the name box. Enter in the box acts as OK only when the box holds text.
 */
#include "scenarios/ui/frmNewScenario.h"

#include "base/Dialogs.h"
#include "scenarios/ScenarioStore.h"
#include "scenarios/ui/ScenarioBoxes.h"
#include "scenarios/ui/frmConvertProperites.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

frmNewScenario::frmNewScenario(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frmNewScenario"));
    setWindowTitle(QStringLiteral("New Scenrario"));
    auto *layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(new QLabel(QStringLiteral("Scenario Name:"), this));
    txtScenarioName = new QLineEdit(this);
    txtScenarioName->setObjectName(QStringLiteral("txtScenarioName"));
    txtScenarioName->setMinimumWidth(300);
    layout->addWidget(txtScenarioName);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    // Enter in the name box acts only when the box holds text, so neither
    // button answers Enter by itself.
    cmdOK->setAutoDefault(false);
    cmdCancel->setAutoDefault(false);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons);
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    // With an empty box Enter does nothing at all, while the OK button would show the "empty"
    // message.
    connect(txtScenarioName, &QLineEdit::returnPressed, this, [this] {
        if (!txtScenarioName->text().isEmpty())
            cmdOK_Click();
    });
}

// Returns an empty text when the name is usable. A name made only of spaces counts as empty.
QString frmNewScenario::NameProblem(const QString &name)
{
    if (name.trimmed().isEmpty())
        return QStringLiteral("Scenario name is empty.");
    if (!ScenarioStore::isSafeName(name))
        return QStringLiteral("Scenario name cannot contain \"/\" and cannot be \".\" or \"..\".");
    return QString();
}

// The existence check runs only for a name that passed NameProblem, so only one message appears at
// a time.
void frmNewScenario::cmdOK_Click()
{
    const QString name = txtScenarioName->text();
    QString problem = NameProblem(name);
    if (problem.isEmpty() && ScenarioExists(name))
        problem = QStringLiteral("Scenario name is already exists.");
    if (!problem.isEmpty()) {
        dialogs().messageBox(this, problem, MsgButtons::OK, MsgIcon::Information);
        txtScenarioName->setFocus();
        return;
    }
    // Written first on its own: when that fails the window stays open and the
    // editor keeps the user's values (refilling the list would load another
    // scenario over them).
    if (const SaveResult saved = ScenarioStore::write(name, CurrentScenarioSettings()); !saved) {
        ReportScenarioNotSaved(this, name, saved);
        txtScenarioName->setFocus();
        return;
    }
    // ScenarioEditor() creates the editor hidden if it has not been loaded yet, so its scenario
    // list is available even when the editor has never been shown.
    SaveScenarioAs(ScenarioEditor().cboScens, name);
    accept();
}

void frmNewScenario::cmdCancel_Click()
{
    reject();
}

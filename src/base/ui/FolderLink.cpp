/*
 * Ties destination combo boxes to the folder helpers and the path history: RangeComboLast records
 * a folder that was created and opened, or picked in the browser, and FillCombInLast then reloads
 * the list.
 */
#include "base/ui/FolderLink.h"

#include "base/AppPaths.h"
#include "base/DestinationFolder.h"
#include "base/Dialogs.h"
#include "base/PathHistory.h"

#include <QComboBox>

void OpenDestinationFolderLink(QWidget *parent, QComboBox *box)
{
    if (!box)
        return;
    QString folder = box->currentText();
    const FolderOpenResult result = OpenDestinationFolder(folder, parent);
    box->setEditText(folder);
    if (result == FolderOpenResult::CreatedAndOpened) {
        RangeComboLast(box);
        FillCombInLast(box);
        // FillCombInLast clears the box and selects the first history entry, so the folder text is
        // set again afterwards.
        box->setEditText(folder);
    }
}

void ChooseDestinationFolder(QWidget *parent, QComboBox *box)
{
    if (!box)
        return;
    QString folder = dialogs().browseFolder(parent, QStringLiteral("Select a new directory"), box->currentText());
    if (folder.isEmpty())
        return;
    folder = AppPaths::withTrailingSeparator(folder);
    // The text must be set before RangeComboLast, which records the box's current text.
    box->setEditText(folder);
    RangeComboLast(box);
    FillCombInLast(box);
    box->setEditText(folder);
}

void FillCombInLast(QComboBox *cmbX)
{
    if (!cmbX)
        return;
    cmbX->clear();
    QString problem;
    cmbX->addItems(PathHistory::read(&problem));
    // The list is filled before a read problem is shown, so the box keeps whatever entries came
    // back.
    if (!problem.isEmpty())
        dialogs().messageBox(cmbX->window(), problem, MsgButtons::OK, MsgIcon::Exclamation);
    if (cmbX->count() > 0)
        cmbX->setCurrentIndex(0);
}

void RangeComboLast(QComboBox *cmbX)
{
    if (!cmbX)
        return;
    const SaveResult saved = PathHistory::record(cmbX->currentText());
    if (!saved)
        dialogs().messageBox(cmbX->window(), SaveFailureMessage(QStringLiteral("the path history"), saved),
                             MsgButtons::OK, MsgIcon::Exclamation);
}

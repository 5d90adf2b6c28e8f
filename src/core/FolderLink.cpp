/*
 * Opens the folder typed in a destination combo box and then sets the box's text to the folder
 * string; when the folder had to be created first, the box's list is refilled with it.
 */
#include "core/FolderLink.h"

#include "core/PathHistory.h"
#include "scenarios/DestinationNaming.h"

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
        box->setEditText(folder);
    }
}

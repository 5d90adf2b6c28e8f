#include "core/FolderLink.h"

#include "core/PathHistory.h"
#include "platform/AppPaths.h"
#include "platform/Dialogs.h"
#include "platform/Shell.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>

void OpenDestinationFolderLink(QWidget *parent, QComboBox *box)
{
    if (!box)
        return;
    const QString path = AppPaths::withTrailingSeparator(box->currentText());
    box->setEditText(path);
    if (!QFileInfo(path).isDir()) {
        const QString question = QStringLiteral("The folder ") + path + QStringLiteral(" does not exist.")
                                 + QString(44, QLatin1Char(' ')) + QStringLiteral("\r\n\r\n")
                                 + QStringLiteral("Would you like to create it?");
        if (dialogs().messageBox(parent, question, MsgButtons::YesNo, MsgIcon::Information) != MsgAnswer::Yes)
            return;
        if (!QDir().mkpath(path)) {
            dialogs().messageBox(parent, QStringLiteral("The path: ") + path + QStringLiteral(" cannot be created."),
                                 MsgButtons::OK, MsgIcon::None);
        } else {
            RangeComboLast(box);
            FillCombInLast(box);
        }
    }
    shell().openPath(path);
}

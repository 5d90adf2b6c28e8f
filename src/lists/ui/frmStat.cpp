/*
 * Adds media files to the items grid while a small modeless progress dialog is shown.
 * AddVideoFilesToList opens each path with a media engine, asks about unreadable, unsupported and
 * duplicate files, and appends accepted rows. g_bCancelAdding is cleared by each new frmStat and
 * set by its Cancel button or close, and the loop checks it before each file. AddFromLocalFiles
 * feeds the loop from a file dialog and FileDropFilter hands dropped files to a callback, both
 * after keeping only existing non-empty files.
 */
#include "lists/ui/frmStat.h"

#include "base/Dialogs.h"
#include "base/UserSettings.h"
#include "base/ui/Colors.h"
#include "engine/FormatsTable.h"
#include "engine/MediaEngine.h"
#include "lists/AddingFiles.h"
#include "lists/ItemFormats.h"
#include "lists/ItemsGrid.h"
#include "options/OptionsRecord.h"
#include "options/ui/WindowLook.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include <memory>

// Shared by the dialog and the adding loop. The close at the end of a run also sets it, and the
// next frmStat clears it.
bool g_bCancelAdding = false;

namespace {

constexpr int kTwips = 15;

enum class Step { Next, Stop };

// Asks about a file the engine cannot read or whose extension is refused.
Step askUnsupported(QWidget *owner, const QString &path)
{
    const QString text = QStringLiteral("Cannot add: \r\n") + path + QStringLiteral("\r\n\r\nFormat is not supported.");
    const MsgAnswer answer = dialogs().messageBox(owner, text, MsgButtons::OKCancel, MsgIcon::Information);
    // Only Cancel ends the run; any other answer moves on to the next file.
    return answer == MsgAnswer::Cancel ? Step::Stop : Step::Next;
}

// Asks about a file already in the list: Yes adds, No skips, Cancel stops.
MsgAnswer askDuplicate(QWidget *owner, const QString &path)
{
    const QString text = QStringLiteral("The file: '") + path
                         + QStringLiteral("' is already exists.\r\n\r\nAdd it anyway?");
    return dialogs().messageBox(owner, text, MsgButtons::YesNoCancel, MsgIcon::Information);
}

void finishAdding(ItemsGrid *grid, QWidget *frm)
{
    // The empty-list panel is found by object name; without it, only the grid steps run.
    QWidget *emptyPanel = frm ? frm->findChild<QWidget *>(QStringLiteral("picEmptyMsg")) : nullptr;
    if (grid->Rows() > 0) {
        // Selects the first row, which is row 1 here.
        grid->SelectRow(1);
        if (emptyPanel)
            emptyPanel->hide();
    } else if (emptyPanel) {
        emptyPanel->show();
    }
    if (frm)
        frm->setFocus();
    grid->DisplayGridInfoStatusBar();
    // The grid is saved even when nothing was added or the run was cancelled.
    grid->SaveGridToFile();
}

} // namespace

frmStat::frmStat(QWidget *owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("frmStat"));
    setWindowTitle(QStringLiteral("Adding..."));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    SetWindowIconNamed(this, QStringLiteral("document-import"));
    // Fixed at 7125/15 = 475 by 1305/15 = 87 pixels.
    setFixedSize(7125 / kTwips, 1305 / kTwips);
    auto *layout = new QVBoxLayout(this);
    lblStat = new QLabel(QStringLiteral("Adding"));
    lblStat->setObjectName(QStringLiteral("lblStat"));
    cProgressBar1 = new QProgressBar;
    cProgressBar1->setObjectName(QStringLiteral("cProgressBar1"));
    cProgressBar1->setTextVisible(false);
    QPalette bar = cProgressBar1->palette();
    bar.setColor(QPalette::Highlight, QColorFromColorRef(g_Options.lAppColor));
    cProgressBar1->setPalette(bar);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"));
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    layout->addWidget(lblStat);
    layout->addWidget(cProgressBar1);
    layout->addWidget(cmdCancel, 0, Qt::AlignRight);
    ApplyProfileBackground(this);
    connect(cmdCancel, &QPushButton::clicked, this, &frmStat::cmdCancel_Click);
    g_bCancelAdding = false;
}

void frmStat::cmdCancel_Click()
{
    g_bCancelAdding = true;
}

void frmStat::closeEvent(QCloseEvent *event)
{
    g_bCancelAdding = true;
    QDialog::closeEvent(event);
}

int AddVideoFilesToList(const QStringList &Data, ItemsGrid *cGrid1, QWidget *frm, MediaEngine *engine)
{
    if (!cGrid1)
        return 0;
    // An engine is created only when the caller passes none, and it is destroyed on return.
    std::unique_ptr<MediaEngine> ownEngine;
    if (!engine) {
        ownEngine.reset(CreateMediaEngine());
        engine = ownEngine.get();
    }
    // processEvents can let the user close the dialog, which deletes it through WA_DeleteOnClose.
    // The QPointer then turns null, and each later use checks it.
    QPointer<frmStat> stat = new frmStat(frm);
    stat->setAttribute(Qt::WA_DeleteOnClose);
    // For 3 paths the range is 1..4, starting at 1; after file i the value is set to i.
    stat->cProgressBar1->setRange(1, int(Data.size()) + 1);
    stat->cProgressBar1->setValue(1);
    stat->show();
    int added = 0;
    for (int i = 1; i <= Data.size(); ++i) {
        // Lets the dialog repaint and Cancel clicks arrive before each file.
        QCoreApplication::processEvents();
        if (g_bCancelAdding || !stat)
            break;
        const QString &path = Data[i - 1];
        // Missing or empty files are skipped without a prompt, but the progress still advances.
        if (QFileInfo(path).size() >= 1) {
            // A result of 0 from OpenFile counts as opened.
            const bool opened = engine->OpenFile(path) == 0;
            if (!opened || !CheckFormatSupported(path)) {
                if (askUnsupported(frm, path) == Step::Stop)
                    break;
            } else {
                stat->lblStat->setText(QStringLiteral("Adding ") + path);
                stat->setWindowTitle(QStringLiteral("Adding ") + path);
                QCoreApplication::processEvents();
                // Files not already in the list count as Yes; No skips the file and Cancel ends
                // the loop.
                const MsgAnswer answer = IsAlreadyInList(*cGrid1, path) ? askDuplicate(frm, path) : MsgAnswer::Yes;
                if (answer == MsgAnswer::Cancel)
                    break;
                if (answer == MsgAnswer::Yes) {
                    // The row is built from the engine's data for the file just opened, plus tags
                    // taken from the options.
                    const int row = cGrid1->model()->AddRow(NewItemRow(path, *engine, NewItemTags(g_Options)));
                    cGrid1->DrowProgress(row, QStringLiteral("Ready."), false);
                    ++added;
                }
            }
        }
        if (stat)
            stat->cProgressBar1->setValue(i);
    }
    finishAdding(cGrid1, frm);
    if (stat)
        stat->close();
    return added;
}

QStringList DroppedPaths(const QMimeData *data)
{
    QStringList paths;
    if (!data)
        return paths;
    // Only local file URLs are kept; other URLs are dropped.
    for (const QUrl &url : data->urls())
        if (url.isLocalFile())
            paths << url.toLocalFile();
    return paths;
}

int AddFromLocalFiles(ItemsGrid *grid, QWidget *frm, MediaEngine *engine)
{
    if (QWidget *emptyPanel = frm ? frm->findChild<QWidget *>(QStringLiteral("picEmptyMsg")) : nullptr)
        emptyPanel->hide();
    const QStringList chosen = dialogs().openFiles(frm, QStringLiteral("Add all supported media files"),
                                                   UserSettings::LastAddPath(), SupportedFormatsFilter(), true);
    if (chosen.isEmpty())
        return 0;
    // Remembers the folder of the first chosen file, with a trailing slash.
    UserSettings::SetLastAddPath(QFileInfo(chosen.first()).absolutePath() + QLatin1Char('/'));
    return AddVideoFilesToList(ExistingNonEmptyFiles(chosen), grid, frm, engine);
}

FileDropFilter::FileDropFilter(Callback callback, QObject *parent)
    : QObject(parent)
    , m_callback(std::move(callback))
{
}

void FileDropFilter::watch(QWidget *widget)
{
    if (!widget)
        return;
    // Drops are accepted only once enabled on the widget, and the filter then handles them before
    // the widget does.
    widget->setAcceptDrops(true);
    widget->installEventFilter(this);
}

bool FileDropFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
        auto *drag = static_cast<QDropEvent *>(event);
        // Drags with any URLs are accepted here; only the drop checks for local files.
        if (drag->mimeData()->hasUrls()) {
            drag->acceptProposedAction();
            return true;
        }
    } else if (event->type() == QEvent::Drop) {
        auto *drop = static_cast<QDropEvent *>(event);
        const QStringList paths = DroppedPaths(drop->mimeData());
        // A drop without local files goes on to the widget as usual. The callback may receive an
        // empty list when every dropped file is missing or empty.
        if (!paths.isEmpty()) {
            drop->acceptProposedAction();
            if (m_callback)
                m_callback(ExistingNonEmptyFiles(paths));
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

/*
 * NotesFile reads and writes the notes text in the application folder with CR LF line ends, and
 * frmNotes edits it in a plain text box. The window loads on construction, turning CR LF into LF
 * for the editor, and converts back when it stores. Any edit clears m_stored, so the destructor
 * saves only text that was not yet stored. If reading reported a problem, m_unreadable makes every
 * unload skip writing.
 */
#include "lists/ui/frmNotes.h"

#include "base/AppPaths.h"
#include "base/Dialogs.h"
#include "base/TextFiles.h"
#include "lists/ListFile.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScreen>
#include <QVBoxLayout>

namespace NotesFile {

QString Path()
{
    return AppPaths::inApplicationFolder(QStringLiteral("Notes"));
}

QString Read(QString *problem)
{
    const QString path = Path();
    // An empty file is created only when nothing is at the path, not even a dangling link. NewOnly
    // never truncates a file that appeared meanwhile.
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
        QFile(path).open(QIODevice::WriteOnly | QIODevice::NewOnly);
    QString text = ListFile::ReadTextFile(path, problem);
    if (problem && !problem->isEmpty())
        problem->replace(QStringLiteral("the items list"), QStringLiteral("the notes"));
    // ReadTextFile already dropped the final line end of a longer text; a
    // lone line end is an empty note.
    if (text == QLatin1String("\r\n"))
        text.clear();
    return text;
}

SaveResult Write(const QString &text)
{
    return TextFiles::writeTextAtomic(Path(), text + QStringLiteral("\r\n"));
}

} // namespace NotesFile

namespace {
constexpr int kTwipsPerPixel = 15;
}

frmNotes::frmNotes(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmNotes"));
    setWindowTitle(QStringLiteral("Notes"));
    // Sizes are in twips at 15 per pixel: 8115/15 = 541 and 5445/15 = 363.
    resize(8115 / kTwipsPerPixel, 5445 / kTwipsPerPixel);
    Text1 = new QPlainTextEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Text1);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    Form_Load();
    // Connected after Form_Load, because setPlainText emits textChanged and would otherwise mark
    // the loaded text as unsaved.
    connect(Text1, &QPlainTextEdit::textChanged, this, [this] { m_stored = false; });
}

frmNotes::~frmNotes()
{
    // Unsaved edits are stored even when the window is destroyed without closing; a failure here
    // can only be reported.
    if (!m_stored)
        Form_Unload();
}

void frmNotes::Form_Load()
{
    QString text = NotesFile::Read(&m_unreadable);
    if (!m_unreadable.isEmpty())
        dialogs().messageBox(this, m_unreadable, MsgButtons::OK, MsgIcon::Exclamation);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    Text1->setPlainText(text);
    m_stored = true;
}

bool frmNotes::Form_Unload()
{
    if (!m_unreadable.isEmpty()) {
        // Marked stored so the destructor does not try again.
        m_stored = true; // the file that could not be read is kept as it is
        return true;
    }
    QString text = Text1->toPlainText();
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    const SaveResult saved = NotesFile::Write(text);
    if (!saved) {
        // A hidden window, as during destruction, is not used as the message's parent.
        dialogs().messageBox(isVisible() ? this : nullptr, SaveFailureMessage(QStringLiteral("the notes"), saved),
                             MsgButtons::OK, MsgIcon::Exclamation);
        return false;
    }
    m_stored = true;
    return true;
}

void frmNotes::closeEvent(QCloseEvent *event)
{
    if (Form_Unload())
        event->accept();
    else
        event->ignore(); // the text stays in the window
}

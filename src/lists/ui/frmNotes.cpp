#include "lists/ui/frmNotes.h"

#include "lists/ListFile.h"
#include "platform/AppPaths.h"
#include "platform/TextFiles.h"

#include <QCloseEvent>
#include <QFile>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScreen>
#include <QVBoxLayout>

namespace NotesFile {

QString Path()
{
    return AppPaths::inApplicationFolder(QStringLiteral("Notes"));
}

QString Read()
{
    const QString path = Path();
    if (!QFile::exists(path)) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.close();
    }
    QString text = ListFile::ReadTextFile(path);
    // ReadTextFile already dropped the final line end of a longer text; a
    // lone line end is an empty note.
    if (text == QLatin1String("\r\n"))
        text.clear();
    return text;
}

bool Write(const QString &text)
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
    connect(Text1, &QPlainTextEdit::textChanged, this, [this] { m_stored = false; });
}

frmNotes::~frmNotes()
{
    if (!m_stored)
        Form_Unload();
}

void frmNotes::Form_Load()
{
    QString text = NotesFile::Read();
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    Text1->setPlainText(text);
    m_stored = true;
}

void frmNotes::Form_Unload()
{
    QString text = Text1->toPlainText();
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    NotesFile::Write(text);
    m_stored = true;
}

void frmNotes::closeEvent(QCloseEvent *event)
{
    Form_Unload();
    event->accept();
}

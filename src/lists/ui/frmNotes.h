#pragma once

#include "base/AtomicFile.h"

#include <QString>
#include <QWidget>

class QPlainTextEdit;

// The notes file "Notes" in the application folder: CR LF line ends, written
// atomically.
namespace NotesFile {

QString Path();
// The stored notes without the final line end; creates an empty file when
// there is none. Lines are joined with CR LF. A notes file that exists but
// cannot be read (not a regular file, too large) reads as empty and
// `problem` receives the message.
QString Read(QString *problem = nullptr);
// Stores the text followed by CR LF (an empty text is a lone CR LF).
SaveResult Write(const QString &text);

} // namespace NotesFile

// "Notes": a free-text notepad whose text is kept in the notes file. The text
// is read when the window is made and stored whenever it closes (or is
// destroyed without having been closed, as at program exit). A failed save
// is reported and the window stays open with the text, so nothing typed is
// lost; a notes file that could not be read is never overwritten. Shown
// modeless; the opener sets Qt::WA_DeleteOnClose when it wants the window
// unloaded on close.
class frmNotes : public QWidget
{
    Q_OBJECT

public:
    explicit frmNotes(QWidget *parent = nullptr);
    ~frmNotes() override;

    QPlainTextEdit *Text1 = nullptr;

    void Form_Load();
    // True when the text was stored.
    bool Form_Unload();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    bool m_stored = true;
    QString m_unreadable; // why the notes file could not be read
};

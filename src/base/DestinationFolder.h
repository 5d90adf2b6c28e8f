#pragma once

#include <QString>

class QWidget;

// The destination folder checks of the run windows and the question asked
// before an output file is replaced. Paths use "/" as their separator.

// Creates every missing folder of the path. 0 when all exist afterwards,
// otherwise the system error number (errno) of the first failure.
int MakeFolderPath(const QString &path);

// The destination check of a converter run: adds the trailing "/" to the
// folder text, asks to create a missing folder and creates it. True when the
// run may go on.
bool CheckDestinationFolder(QString &folder, QWidget *parent = nullptr);

// The "Open destination folder" link: adds the trailing "/", offers to create
// a missing folder, then opens it in the file browser (also when it could not
// be created, so the browser reports why). A folder created here is to be
// recorded in the path history by the caller (OpenDestinationFolderLink does).
enum class FolderOpenResult { Declined, NotCreated, Opened, CreatedAndOpened };
FolderOpenResult OpenDestinationFolder(QString &folder, QWidget *parent = nullptr);

// What the user answers when an output file exists.
enum class OverwriteAnswer { Overwrite, Skip, Cancel };

// True when an output name is taken: anything is there, a symbolic link
// included, whether it leads somewhere or not. The question is then asked
// about the link itself, and an existing link is never followed silently.
bool OutputNameTaken(const QString &path);

// The question asked before a job writes over an existing file.
QString OverwriteQuestionText(const QString &path);
OverwriteAnswer AskOverwrite(const QString &path, QWidget *parent = nullptr);

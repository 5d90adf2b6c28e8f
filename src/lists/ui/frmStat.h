#pragma once

#include "lists/AddingFiles.h"

#include <QDialog>
#include <QStringList>

#include <functional>

class QLabel;
class QMimeData;
class QProgressBar;
class QPushButton;
class ItemsGrid;
class MediaEngine;

// Set by the adding window's Cancel (or by closing it); the adding routine
// stops before its next file.
extern bool g_bCancelAdding;

// The progress window of adding files ("Adding...").
class frmStat : public QDialog
{
    Q_OBJECT

public:
    explicit frmStat(QWidget *owner = nullptr);

    QLabel *lblStat = nullptr;
    QProgressBar *cProgressBar1 = nullptr;
    QPushButton *cmdCancel = nullptr;

public slots:
    void cmdCancel_Click();

protected:
    void closeEvent(QCloseEvent *event) override;
};

// Adds the files of Data to the grid, one row per accepted file, asking the
// engine for each file's information. frm is the owner window: its
// "picEmptyMsg" panel is shown or hidden and it gets the focus at the end.
// Shows frmStat while it works, lets pending events run between files so
// Cancel works, and saves the grid's list at the end (also when cancelled).
// With no engine given, a new one is made for the run. Returns the number of
// rows added.
int AddVideoFilesToList(const QStringList &Data, ItemsGrid *cGrid1, QWidget *frm, MediaEngine *engine = nullptr);

// The local files of a drop.
QStringList DroppedPaths(const QMimeData *data);

// The main window's "Add" from local files: the multi-select open dialog
// from the last folder used, then AddVideoFilesToList on the chosen files.
// Returns the number of rows added.
int AddFromLocalFiles(ItemsGrid *grid, QWidget *frm, MediaEngine *engine = nullptr);

// Accepts file drops on the widgets it is installed on and hands the local
// paths to its callback.
class FileDropFilter : public QObject
{
    Q_OBJECT

public:
    using Callback = std::function<void(const QStringList &paths)>;
    FileDropFilter(Callback callback, QObject *parent = nullptr);
    // Turns drops on for the widget and watches it.
    void watch(QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Callback m_callback;
};

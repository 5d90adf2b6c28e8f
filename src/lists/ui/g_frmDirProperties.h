#pragma once

#include <QColor>
#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QWidget;

// "Items List Properties": shows an items list's name, item count and file,
// and renames the list. The main window fills it (LoadList), sets
// bEditFolderName and shows it modeless; a rename is reported through
// listRenamed so the tree node and the title strip follow.
class g_frmDirProperties : public QDialog
{
    Q_OBJECT

public:
    explicit g_frmDirProperties(QWidget *parent = nullptr);

    // Puts the list's node text into txtFolderName, its file path (the node
    // key) into txtPath and its item count into lblContain, and enables name
    // editing (bEditFolderName).
    void LoadList(const QString &key, const QString &text);
    // Title strip colours: the application colour and the font colour.
    void SetTitleColors(const QColor &application, const QColor &font);

    bool bEditFolderName = false;

    QWidget *picTitle = nullptr;
    QLabel *lblTitle = nullptr;
    QTabWidget *cTabControl1 = nullptr;
    QWidget *TabGeneral = nullptr;
    QLineEdit *txtFolderName = nullptr;
    QLabel *lblContain = nullptr;
    QPlainTextEdit *txtPath = nullptr;
    QLabel *lblOpenDestinationFolder = nullptr;
    QPushButton *cmdOk = nullptr;
    QPushButton *cmdCancel = nullptr;

signals:
    void listRenamed(const QString &oldPath, const QString &newPath, const QString &newName);

public slots:
    void cmdOk_Click();
    void cmdCancel_Click();
    void lblOpenDestinationFolder_Click();

private:
    void buildTitle();
    QWidget *buildGeneralPage();

    QString m_nodeText; // the node's text when the window was filled
};

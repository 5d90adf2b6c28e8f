#pragma once

#include "run/ItemsRunSource.h"
#include "tools/JoinRun.h"
#include "tools/ui/ToolRunWindow.h"

class QLineEdit;
class ItemsGrid;
class MediaEngine;

// The joiner window: makes one video file of every item of the open list,
// in grid order, in three stages shown by the title strip's labels:
// bridging every item into an MPEG file, joining those files byte for byte,
// converting the joined file into the final one. The run is a JoinRun; the
// window shows it and adds the bridging scenario row and the file-name
// template. Closing it deletes the temporary files its runs made.
class g_frmVideoJoiner : public ToolRunWindow
{
    Q_OBJECT

public:
    using Stage = JoinRun::Stage;

    // grid: the open list; listName: the current items list's name;
    // mainWindow: the window whose caption mirrors the progress (may be null).
    g_frmVideoJoiner(ItemsGrid &grid, const QString &listName, QWidget *mainWindow = nullptr);
    ~g_frmVideoJoiner() override;

    void cmdStart_Click();
    void cmdAbort_Click();
    void cmdEditBridge_Click();

    JoinRun &run() { return *m_run; }
    MediaEngine &engine() { return *cVideo1; }

    QLabel *lblBridge = nullptr;
    QLabel *lblJoining = nullptr;
    QLabel *lblConverting = nullptr;
    QComboBox *cboBridges = nullptr;
    QPushButton *cmdEditBridge = nullptr;
    QLineEdit *txtJoinedFileName = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QWidget *buildPropertiesPage();
    void buildStageLabels();
    void Form_Load();
    void SelectBridge();
    // The title strip's stage labels: the stage in bold.
    void ShowStage(Stage stage);

    ItemsRunSource m_items;
    QString m_listName;
    MediaEngine *cVideo1 = nullptr;
    JoinRun *m_run = nullptr;
};

// "Joiner" after the tool start: the window shown modally; beforeShow (the
// main window's watch of its runs) sees it first.
void ShowJoinerModal(ItemsGrid &grid, const QString &listName, QWidget *mainWindow,
                     const std::function<void(g_frmVideoJoiner &)> &beforeShow = {});

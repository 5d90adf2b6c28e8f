#pragma once

#include "scenarios/ItemProperties.h"

#include <QDialog>
#include <QLabel>
#include <QTime>

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTimeEdit;
class ItemsGrid;

// Opens the item properties window modally on `row` of the grid (1-based;
// the row becomes the grid's selected row) with the tab whose text is `tab`
// shown: "Information" (also for an empty text), "Range" or "IDv Tags".
// The window edits the item's range and tag cells in the grid's model; like
// every range or tag edit they reach the list file with the grid's next
// SaveGridToFile. Returns true when at least one save was accepted (OK,
// Apply, or "Yes" to "Save changes?"), false when nothing was written or
// the row is not in the list (then no window opens).
bool ShowItemProperties(ItemsGrid *grid, int row, QWidget *owner, const QString &tab = QString());

// A label that reports clicks: the window's file-name link.
class ClickLabel : public QLabel
{
    Q_OBJECT

public:
    using QLabel::QLabel;

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};

// "Item Properties": one item of the open list with its file information,
// the part of it to convert (whole file, a time range or a size limit) and
// its tag texts; previous and next buttons walk the list.
class frmItemProperties : public QDialog
{
    Q_OBJECT

public:
    // Shows the grid's selected row. The grid must outlive the window.
    explicit frmItemProperties(ItemsGrid *grid, QWidget *parent = nullptr);

    // The item shown (grid row from 1) and the row the previous and next
    // buttons move from.
    int lItem = 0;
    int l_lGridRowNum = 0;
    // True once any save was accepted.
    bool bSaved = false;

    QTabWidget *cTabControl1 = nullptr;
    QWidget *TabInfo = nullptr;
    QWidget *TabRange = nullptr;
    QWidget *TabIDvTags = nullptr;

    ClickLabel *lblFileName = nullptr;
    QLabel *lblTotalTime = nullptr;
    QLabel *lblVideoCodec = nullptr;
    QLabel *lblVideoResolution = nullptr;
    QLabel *lblVideoFPS = nullptr;
    QLabel *lblBitrate = nullptr;
    QLabel *lblAudioCodec = nullptr;
    QLabel *lblAudioSample = nullptr;
    QLabel *lblAudioBitrate = nullptr;

    QRadioButton *ptnAllFile = nullptr;
    QRadioButton *ptnConvertByTime = nullptr;
    QRadioButton *ptnConvertBySize = nullptr;
    QLabel *lblStartAfter = nullptr;
    QTimeEdit *dtStartAfter = nullptr;
    QPushButton *cmdGoTSoStart = nullptr;
    QLabel *lblUntil = nullptr;
    QTimeEdit *dtUntil = nullptr;
    QPushButton *cmdGoToEnd = nullptr;
    QLabel *lblFileSizeLimit = nullptr;
    QLineEdit *txtFileSizeLimit = nullptr;
    QComboBox *cboFileSize = nullptr;

    QLineEdit *txtIDvTitle = nullptr;
    QLineEdit *txtIDvAuthor = nullptr;
    QLineEdit *txtIDvComment = nullptr;

    QPushButton *cmdOK = nullptr;
    QPushButton *cmdApply = nullptr;
    QPushButton *cmdCancel = nullptr;
    QPushButton *cmdBack = nullptr;
    QPushButton *cmdNext = nullptr;

    // Shows the tab with this text ("Information", "Range", "IDv Tags");
    // other texts leave the current tab.
    void SelectTab(const QString &tabText);

    // The Information tab from lItem; start picker 00:00:00, until picker
    // the item's total time.
    void GetFileInfo();
    // The tag boxes from lItem.
    void SetIDvTags();
    // Enables the controls of the chosen range option only.
    void UpdateRangeControls();
    // The Range tab from lItem's range cells (sets, never clears).
    void GetRangeOptions();
    // Checks the Range tab and writes it and the tags into lItem's cells;
    // shows the message and returns false when refused.
    bool SaveItemProperties();
    // Moves the window to `row`; nothing for 0 or a row past the list.
    void ShowItem(int row);

    // The controls' values as one record.
    ItemProperties::Input CurrentInput() const;

public slots:
    void cmdOK_Click();
    void cmdApply_Click();
    void cmdCancel_Click();
    void cmdBack_Click();
    void cmdNext_Click();
    void cmdGoTSoStart_Click();
    void cmdGoToEnd_Click();
    void cboFileSize_Click(int index);
    void lblFileName_Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildInfoTab();
    QWidget *buildRangeTab();
    QWidget *buildTagsTab();
    QWidget *buildButtons();
    void connectReactions();
    void Form_Load();
    void LoadItem();
    void EnableMoveButtons();
    void SetInput(const ItemProperties::Input &input);
    void RangeOption_Click();
    void Picker_Change(QTimeEdit *picker);
    void Edited();
    void MoveBy(int step);

    ItemsGrid *m_grid = nullptr;
    QTime m_total;
    bool m_loading = false;
};

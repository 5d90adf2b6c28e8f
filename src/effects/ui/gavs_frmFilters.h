#pragma once

#include "effects/EffectLines.h"

#include <QDialog>
#include <QHash>
#include <QPointer>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTreeWidget;
class EffectsCreator;

// "Effects": edits one effect of the creator's effects list. One page per
// kind of effect; OK builds the page's effect line (EffectLines) and
// stores it in the list, SetFunction reads a line back into its page.
// Loaded for each use and deleted when closed.
class gavs_frmFilters : public QDialog
{
    Q_OBJECT

public:
    // creator receives the line on OK and holds the AudioDubEx choice.
    gavs_frmFilters(EffectsCreator *creator, QWidget *owner);

    // True: OK writes into the effects list's selected row; false: OK
    // appends a row.
    bool g_bEdit = false;

    QFrame *picTitle = nullptr;
    QLabel *lblTitle = nullptr;
    QTreeWidget *cTreeView1 = nullptr; // the hidden page tree
    QStackedWidget *pages = nullptr;
    QCheckBox *chkAudioDubEx = nullptr;
    QPushButton *cmdPath = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;

    // Selects the page of the line and fills its boxes; a line whose name
    // has no page selects nothing.
    void SetFunction(const QString &sFunValue);
    // Shows the page of the key (as a click on its tree node does).
    void cTreeView1_NodeClick(const QString &key);
    // The key of the page shown; empty when none.
    QString VisiblePage() const;
    // The page shown, as its key, option and box texts.
    EffectFields CurrentFields() const;
    // A box (line edit) or an option button by name.
    QLineEdit *box(const QString &name) const { return m_boxes.value(name); }
    QRadioButton *option(const QString &name) const { return m_options.value(name); }

    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdPath_Click();
    void ColorBox_Click(QLineEdit *colorBox);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    QWidget *buildPage(const EffectPage &page);
    void addBoxes(const QString &pageKey, QWidget *panel, class QGridLayout *grid, int &row);
    void Form_Load();
    void applyFields(const EffectFields &fields);

    QPointer<EffectsCreator> m_creator;
    QHash<QString, QWidget *> m_panels;
    QHash<QString, QLineEdit *> m_boxes;
    QHash<QString, QRadioButton *> m_options;
    QHash<QString, QStringList> m_pageBoxes;   // page key -> its box names
    QHash<QString, QStringList> m_pageOptions; // page key -> its option names
};

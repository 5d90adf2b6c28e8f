#pragma once

#include "scenarios/ScenarioSettings.h"

#include <QDialog>
#include <QHash>
#include <QList>

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolBar;
class MediaEngine;

// The scenario editor. Its fields are the program's current scenario
// settings: it is loaded once, hidden, and only hidden again when closed
// until the program ends. It owns a media engine used only to obtain the
// numbers that belong to a rate or sample preset.
class frmConvertProperites : public QDialog
{
    Q_OBJECT

public:
    explicit frmConvertProperites(QWidget *parent = nullptr);
    ~frmConvertProperites() override;

    // While true, a change of cboScens loads nothing (the window's own load,
    // and a caller filling the list).
    bool gl_bLoad = false;

    QFrame *picTitle = nullptr;
    QLabel *lblTitle = nullptr;
    QComboBox *cboScens = nullptr;
    QToolBar *tlbrConvertButtons = nullptr;
    QAction *cmdSaveScenario = nullptr;  // tool bar position 0
    QAction *cmdNewScenario = nullptr;   // tool bar position 2
    QAction *cmdEraseScenario = nullptr; // tool bar position 4
    QComboBox *cboConvertTo = nullptr;
    QComboBox *cboPrefix = nullptr;
    QGroupBox *fraVideo = nullptr;
    QComboBox *cboVideoCodec = nullptr;
    QComboBox *cboVideoResolution = nullptr;
    QPushButton *chkManualRes = nullptr; // a check box drawn as a button
    QWidget *PicManualRes = nullptr;
    QLineEdit *txtManualResX = nullptr;
    QLineEdit *txtManualResY = nullptr;
    QComboBox *cboVideoAspect = nullptr;
    QComboBox *cboVideoRate = nullptr;
    QComboBox *cboVideoFPS = nullptr;
    QLineEdit *txtVideoBitrate = nullptr;
    QLineEdit *txtVideoMinRate = nullptr;
    QLineEdit *txtVideoMaxRate = nullptr;
    QLineEdit *txtVideoBufferSize = nullptr;
    QLineEdit *txtVideoQMin = nullptr;
    QLineEdit *txtVideoQMax = nullptr;
    QLineEdit *txtVideoFPSx = nullptr;
    QGroupBox *fraAudio = nullptr;
    QComboBox *cboAudioCodec = nullptr;
    QComboBox *cboAudioRate = nullptr;
    QLineEdit *txtAudioBitrate = nullptr;
    QComboBox *cboAudioSample = nullptr;
    QLineEdit *txtAudioSample = nullptr;
    QComboBox *cboAudioChannels = nullptr;
    QComboBox *cboAudioProfile = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdExit = nullptr;

    // The current settings as the controls show them.
    ScenarioSettings settings() const;
    // Applies one stored field (index into ScenarioFields()) to its control:
    // a list selects the entry with that exact text (keeping its selection
    // when none matches) with its usual reaction; a number box takes the
    // text; the Manual button takes 0 or 1 and keeps its state otherwise.
    void setStoredField(int index, const QString &text);

    // The engine that fills preset numbers.
    MediaEngine *engine() const { return m_engine; }
    // The number the chosen preset shows in a number field (the video rate's
    // six, the audio rate's bit rate, the sample preset's rate); empty for a
    // field no preset fills.
    QString presetNumberText(const QString &tag);

    // Colours of the title strip (application colour, font colour).
    void setTitleColors(const QColor &background, const QColor &text);
    // Window icon, the profile's background colour, and the title strip's
    // colours and picture from the appearance options.
    void ApplyAppearance();

    // Reactions, named after their controls.
    void cboScens_Click();
    void cboConvertTo_Click();
    void cboVideoCodec_Click();
    void cboAudioCodec_Click();
    void cboVideoResolution_Click();
    void chkManualRes_Click();
    void cboVideoFPS_Click();
    void cboVideoRate_Click();
    void cboAudioRate_Click();
    void cboAudioSample_Click();
    void tlbrConvertButtons_ButtonClick(int position);
    void cmdOK_Click();
    void cmdExit_Click();
    // Enables Erase unless the chosen scenario is protected.
    void ApplyEraseRule();

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    using Reaction = void (frmConvertProperites::*)();
    void buildWindow();
    QWidget *buildScenarioRow();
    QWidget *buildVideoFrame();
    QWidget *buildAudioFrame();
    QComboBox *makeList(const QString &name, const QStringList &items, Reaction reaction);
    QLineEdit *makeNumberBox(const QString &name);
    QLabel *makeLabel(const QString &text);
    void buildToolBar();
    void Form_Load();
    void selectEntry(QComboBox *list, int index);
    void runReaction(QComboBox *list);
    void setVideoEnabled(bool enabled);

    MediaEngine *m_engine = nullptr;
    QHash<QComboBox *, Reaction> m_reactions;
    QList<QWidget *> m_videoDependents;
    QList<QWidget *> m_audioDependents;
    QLabel *m_lblAudioProfile = nullptr;
};

// The one scenario editor of the program: loaded hidden (without an owner)
// when it is first needed.
frmConvertProperites &ScenarioEditor();
// True once the editor exists.
bool ScenarioEditorLoaded();
// Loads the editor hidden, owned by owner (the main window at start-up);
// an editor that exists already is given that owner.
frmConvertProperites &LoadScenarioEditor(QWidget *owner);
// Destroys the editor (program end).
void UnloadScenarioEditor();

// Prepares the editor for a caller: fills its list while its reactions are
// held off, selects the entry at position (0-based, as in the caller's own
// scenario list), loads that scenario and applies the Erase rule.
void PrepareScenarioEditor(int position);
// "Edit" of the main window: prepares the editor and shows it non-modal,
// owned by owner.
frmConvertProperites &OpenScenarioEditor(QWidget *owner, int position);
// "Edit" of the run windows and the format commands: prepares the editor
// and shows it modally, centred over owner (which does not become its
// owner); returns when it is hidden again.
void ExecScenarioEditor(QWidget *owner, int position);

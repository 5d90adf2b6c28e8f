/*
 * Connects scenario combo boxes to the scenario store and to the single editor window. It fills
 * lists, loads a file into the editor, asks before saving and erasing, and compares the editor's
 * fields with the stored file. The editor's fields are the only source of current settings, read
 * through CurrentScenarioSettings. A guarded pointer remembers the main window's box so the
 * editor's OK and "Set as default" can update it.
 */
#include "scenarios/ui/ScenarioBoxes.h"

#include "scenarios/ScenarioEngine.h"
#include "scenarios/ScenarioStore.h"
#include "scenarios/ui/frmConvertProperites.h"

#include <QComboBox>
#include <QPointer>
#include <QSignalBlocker>

namespace {

// QPointer turns null by itself when the box is destroyed, so MainScenarioList then returns
// nullptr instead of a dangling pointer.
QPointer<QComboBox> g_mainList;

QString blanks(int count)
{
    return QString(count, QLatin1Char(' '));
}

void reportUnreadable(QWidget *parent, const ScenarioDocument &doc)
{
    dialogs().messageBox(parent, doc.errorMessage(), MsgButtons::OK, MsgIcon::Information);
}

QWidget *windowOf(QComboBox *list)
{
    return list ? list->window() : nullptr;
}

QString currentName(QComboBox *list)
{
    return list ? list->currentText() : QString();
}

// Check fields compare by ScenarioNumbers::LeadingNumber. All others compare as trimmed text with
// letter case counting, so " 720" equals "720" but "Mp3" differs from "MP3".
bool sameField(const ScenarioFieldInfo &field, const QString &stored, const QString &current)
{
    if (field.kind == ScenarioFieldInfo::Check)
        return ScenarioNumbers::LeadingNumber(stored) == ScenarioNumbers::LeadingNumber(current);
    return stored.trimmed() == current.trimmed();
}

} // namespace

void FillScenarioList(QComboBox *list, int index)
{
    if (!list)
        return;
    {
        // Signals stay blocked while clearing and refilling, so the list's listeners don't react
        // to the intermediate index changes. Setting -1 before the blocker ends makes the later
        // setCurrentIndex a real change that emits once.
        const QSignalBlocker blocker(list);
        list->clear();
        list->addItems(ScenarioStore::names());
        list->setCurrentIndex(-1);
    }
    if (list->count() == 0)
        return;
    // With 5 entries, index 3 selects entry 3, while 0, -2 or 7 select entry 0.
    list->setCurrentIndex(index > 0 && index < list->count() ? index : 0);
}

void LoadScenario(QComboBox *list)
{
    const ScenarioDocument doc = ScenarioStore::read(currentName(list));
    if (!doc.parsed) {
        reportUnreadable(windowOf(list), doc);
        return;
    }
    frmConvertProperites &editor = ScenarioEditor();
    const auto &fields = ScenarioFields();
    // Fields missing from the file are skipped and keep their current value. Each present field
    // goes through setStoredField, which may run that control's reaction.
    for (int i = 0; i < fields.size(); ++i)
        if (doc.has(fields[i].tag))
            editor.setStoredField(i, doc.field(fields[i].tag));
}

MsgAnswer SaveScenario(QComboBox *list)
{
    const QString name = currentName(list);
    const QString question = QStringLiteral("Save current values to the '") + name + QStringLiteral("' scenario?")
                             + blanks(43);
    const MsgAnswer answer = dialogs().messageBox(windowOf(list), question, MsgButtons::YesNoCancel, MsgIcon::Information);
    if (answer == MsgAnswer::Yes) {
        const SaveResult saved = ScenarioStore::write(name, CurrentScenarioSettings());
        if (!saved)
            ReportScenarioNotSaved(windowOf(list), name, saved);
    }
    return answer;
}

void ReportScenarioNotSaved(QWidget *parent, const QString &name, const SaveResult &result)
{
    dialogs().messageBox(parent, SaveFailureMessage(QStringLiteral("the scenario '") + name + QLatin1Char('\''), result),
                         MsgButtons::OK, MsgIcon::Exclamation);
}

bool SaveScenarioAs(QComboBox *list, const QString &name)
{
    // The write happens before the null check, so a null list still saves. The refill then selects
    // name by exact, case-sensitive match, leaving entry 0 when the name is not listed.
    const bool written = ScenarioStore::write(name, CurrentScenarioSettings()).ok;
    if (!list)
        return written;
    FillScenarioList(list, 0);
    const int index = list->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0)
        list->setCurrentIndex(index);
    return written;
}

bool EraseScenario(QComboBox *list)
{
    const QString name = currentName(list);
    if (name == DefaultScenarioName()) {
        dialogs().messageBox(windowOf(list), QStringLiteral("Cannot erase default scenario.") + blanks(11),
                             MsgButtons::OK, MsgIcon::Information);
        return false;
    }
    const QString question = QStringLiteral("Erase the '") + name + QStringLiteral("' converting scenario?") + blanks(43);
    if (dialogs().messageBox(windowOf(list), question, MsgButtons::YesNo, MsgIcon::Information) != MsgAnswer::Yes)
        return false;
    const bool erased = ScenarioStore::erase(name);
    // The list is refilled whether or not the erase succeeded.
    FillScenarioList(list, 0);
    return erased;
}

bool ScenarioChanged(QComboBox *list)
{
    const ScenarioDocument doc = ScenarioStore::read(currentName(list));
    if (!doc.parsed) {
        reportUnreadable(windowOf(list), doc);
        // An unreadable file counts as changed, so cmdOK_Click goes on to offer saving.
        return true;
    }
    const ScenarioSettings current = CurrentScenarioSettings();
    const auto &fields = ScenarioFields();
    for (int i = 0; i < fields.size(); ++i) {
        const QString stored = doc.field(fields[i].tag);
        if (sameField(fields[i], stored, current.value(i)))
            continue;
        // A stored "-1" lets the preset decide; the number the preset shows
        // for it is the same setting.
        if (stored.trimmed() == QLatin1String("-1")
            && current.value(i).trimmed() == ScenarioEditor().presetNumberText(fields[i].tag))
            continue;
        // The first differing field ends the comparison; later fields are not looked at.
        return true;
    }
    return false;
}

ScenarioSettings CurrentScenarioSettings()
{
    return ScenarioEditor().settings();
}

void ApplyScenarioToEngine(MediaEngine &engine)
{
    ApplyScenarioToEngine(CurrentScenarioSettings(), engine);
}

void FillMainScenarioBox(QComboBox *box)
{
    if (!box)
        return;
    SetMainScenarioList(box);
    FillScenarioList(box, 0);
    const int index = box->findText(ReadMainScen(), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0)
        box->setCurrentIndex(index);
}

void SetMainScenarioList(QComboBox *box)
{
    g_mainList = box;
}

QComboBox *MainScenarioList()
{
    return g_mainList;
}

QString MainScenarioName()
{
    QComboBox *main = MainScenarioList();
    return main ? main->currentText() : ReadMainScen();
}

void SetScenarioAsDefault(const QString &name)
{
    WriteMainScen(name);
    if (QComboBox *main = MainScenarioList()) {
        const int index = main->findText(name);
        if (index >= 0)
            main->setCurrentIndex(index);
    }
}

void EditScenarioAndRefill(QWidget *owner, QComboBox *box)
{
    // The editor runs modally. Afterwards box is refilled at the main box's index, or at the
    // stored default's position in box when there is no main box; a findText result of -1 ends up
    // selecting entry 0.
    ExecScenarioEditor(owner, box->currentIndex());
    QComboBox *main = MainScenarioList();
    FillScenarioList(box, main ? main->currentIndex() : box->findText(ReadMainScen()));
}

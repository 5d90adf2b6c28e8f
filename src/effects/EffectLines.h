#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// Effect lines: the text of one filter call of an effects script, such as
// "Crop (videoclip, 8, 0, 0, 0)". The effects window builds a line from the
// fields of one page and reads a line back into the fields of its page;
// both directions live here, without a window, so they can be tested and
// fuzzed alone.

// One page of the effects window.
struct EffectPage
{
    const char *key;         // "Crop"; also the node text and menu caption
    const char *panel;       // "froCrop"
    const char *heading;     // "Crop"
    const char *description; // the page's paragraph
    int icon;                // effect icon number
};

// The eleven pages in tree and menu order.
const QList<EffectPage> &EffectPages();
// The page of a key, or nullptr.
const EffectPage *FindEffectPage(const QString &key);

// What one page shows: its key, the option button selected on the pages
// that have them (empty on the others) and the texts of its boxes by box
// name ("txtCropLeft" -> "0"). An empty page key means "no page".
struct EffectFields
{
    QString page;
    QString option;
    QMap<QString, QString> fields;

    QString field(const QString &name) const { return fields.value(name); }
    bool operator==(const EffectFields &other) const = default;
};

// The initial texts of a page as the window shows them when it opens.
EffectFields InitialEffectFields(const QString &page);

// The line of a page, with the page's effect icon number. A SubTitle page
// without text gives no line and the problem to show.
struct BuiltEffectLine
{
    QString line;
    int icon = 0;
    QString problem;    // "SubTitle text must be specified." or empty
    QString problemBox; // the box the problem is in ("txtSubTitleText")
};
BuiltEffectLine BuildEffectLine(const EffectFields &fields);

// The text before the line's first "(", blanks removed at both ends; empty
// when the line has no "(".
QString EffectLineName(const QString &line);

// Reads an effect line back into the fields of its page: the page chosen
// by the filter name, its option, and its boxes (a box the line does not
// give keeps its initial text). A name without a page gives an empty page.
EffectFields ParseEffectLine(const QString &line);

// The page fillers, each given the argument text of a line (without the
// name and the parentheses); they fill `fields` of their page.
void SetBlur(const QString &sValue, EffectFields &fields);
void SetSharpen(const QString &sValue, EffectFields &fields);
void SetCrop(const QString &sValue, EffectFields &fields);
void SetBroders(const QString &sValue, EffectFields &fields);
void SetLetterbox(const QString &sValue, EffectFields &fields);
void SetFadeIn(const QString &sValue, EffectFields &fields);
void SetFadeOut(const QString &sValue, EffectFields &fields);
void SetSubTitle(const QString &sValue, EffectFields &fields);

// A text as a script line writes it: between double quotes, or between
// triple double quotes when it holds a double quote ("""say "hi" """),
// which the script reader reads back. A text with three double quotes in a
// row has no written form; ScriptTextWritable is false for it and the
// effects window refuses it.
QString ScriptTextLiteral(const QString &text);
bool ScriptTextWritable(const QString &text);
// The text of a literal in either form; any other text loses its first and
// last character.
QString ScriptTextValue(const QString &literal);

// The argument text split at every comma that is not inside a text in
// double or triple double quotes, so a subtitle text or font name with a
// comma stays one piece.
QStringList SplitEffectArguments(const QString &sValue);

// The effect icon number of a line: each of the substrings "Turn",
// "Subtitle", "Reverse", "Flip", "Borders", "Crop", "Letterbox", "Blur",
// "Sharpen", "Fade", "WavSource" found in the whole line replaces the
// result in that order (21 ... 30, 17), so the last match wins; 0 when none.
int GetIconEffectIdByName(const QString &sName);

// Removes blanks (spaces) at both ends, as the lines are written.
QString TrimBlanks(const QString &text);

#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The tools that run jobs over the items of a list, in one table: one row
// a tool says how the window program offers it (its entry in the main
// window's Tools menu, the product profile flag that offers it, its button
// in the main window where it has one) and how quorvane-convert asks for
// its job (the options, their checks and their usage lines). The window of
// each kind is opened by tools/ui/ToolWindows and its job without a window
// is run by cli/CommandLineTools; both switch over the kind without a
// default, so a kind added here does not build until both sides handle it.
enum class ToolKind { Joiner, Splitter, Burner };

// Which values of its product profile flag offer a tool.
enum class ToolOffer {
    One,     // exactly 1
    NotZero, // any value but 0
};

// Where a tool's entry stands in the Tools menu.
enum class ToolMenuPlace {
    // After the converter; a separator follows these entries when the flag
    // of one of their tools is exactly 1.
    VideoTools,
    // After the camera and the audio recorder, before the effects.
    Recorders,
};

// The form of a tool's job that a command-line option asks for.
enum class ToolJobForm {
    Whole,     // the tool's only form
    ByParts,   // a number of parts of equal length
    BySeconds, // parts of a number of seconds
};

// An option of quorvane-convert that asks for a tool's job.
struct ToolJobOption
{
    const char *name;   // "--split-parts"
    const char *number; // the name of its value, a whole number above 0, in the usage ("N"); nullptr: no value
    ToolJobForm form;
    QStringList help; // its lines in the usage's list of options
};

// The options that go with the jobs of the tools that take them.
enum class ToolExtra {
    Name, // --name TEMPLATE: the name of the job's one output file
    Copy, // --copy: the job copies the items' streams without converting
};

struct ToolExtraOption
{
    ToolExtra extra;
    const char *name;  // "--name"
    const char *value; // the name of its value in the usage; nullptr: no value
    QStringList help;  // its lines in the usage's list of options
};

// What quorvane-convert offers of a tool; a tool without options is one of
// the window program only.
struct ToolCommandLine
{
    QList<ToolJobOption> options;
    QString noun;               // the job in the texts of the checks ("a join")
    QStringList synopsis;       // its lines of the usage after the program's name
    QList<ToolExtra> takes = {}; // the extra options its job takes
    bool oneFile = false;       // the job takes exactly one FILE (no list)
};

struct ToolDescription
{
    ToolKind kind;
    // The Tools menu entry: caption, command key (the key of the entry, of
    // the command and of the tool's button) and picture (MenuIcon).
    QString caption;
    QString key;
    int icon;
    // The product profile flag that offers the tool, and which of its values do.
    qint32 *flag;
    ToolOffer offer;
    ToolMenuPlace place;
    const char *button; // the name of the tool's button in the main window; nullptr: none
    ToolCommandLine commandLine;
};

// Every tool, in the order of their entries in the Tools menu.
const QList<ToolDescription> &ToolTable();
// The row of a kind.
const ToolDescription &ToolOf(ToolKind kind);
// True when the product profile offers the tool: its entry is in the Tools
// menu and its command opens its window.
bool ToolOffered(const ToolDescription &tool);
// True when the tools of the place are followed by a separator in the Tools
// menu while the flag of one of them is exactly 1.
bool SeparatorAfterTools(ToolMenuPlace place);

// The extra options, in the order of the usage.
const QList<ToolExtraOption> &ToolExtraOptions();

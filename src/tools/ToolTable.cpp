/*
 * Holds the table of tools: a builder function makes each tool's row, and a second list holds the
 * extra command-line options. ToolTable builds the rows once on its first call and returns that
 * same static list every time, so ToolOf and every caller see one set of rows. ToolOffered reads
 * the product profile flag through the row's pointer on each call, so the answer follows later
 * changes to the flag. The QStringList help texts are the usage lines, one entry per line.
 */
#include "tools/ToolTable.h"

#include "base/ProductProfile.h"

namespace {

ToolDescription Joiner()
{
    ToolCommandLine cli;
    // One option, with no value and the Whole form; its help spans five usage lines.
    cli.options = {{"--join",
                    nullptr,
                    ToolJobForm::Whole,
                    {QStringLiteral("join the files (or the list's items) in order into one file:"),
                     QStringLiteral("each is bridged through the scenario whose name holds"),
                     QStringLiteral("\"Joining Bridge\" into DIR/tmp/, the pieces are appended, and"),
                     QStringLiteral("the result is converted with --scenario; DIR/tmp/ is cleaned"),
                     QStringLiteral("at the end. Fewer than two items: \"Nothing to join.\", status 2")}}};
    cli.noun = QStringLiteral("a join");
    cli.synopsis = {QStringLiteral("--join [--copy | --scenario NAME] [--dest DIR] [--name TEMPLATE]"),
                    QStringLiteral("[--list NAME | FILE...] [--overwrite | --skip-existing] [--quiet]"),
                    QStringLiteral("[--progress json]")};
    // The joiner accepts both extra options, --name and --copy.
    cli.takes = {ToolExtra::Name, ToolExtra::Copy};
    // The values follow ToolDescription's field order: kind, caption, key, icon, flag, offer,
    // place, button, command line.
    return {ToolKind::Joiner,
            QStringLiteral("Joiner"),
            QStringLiteral("Joiner"),
            64,
            &g_lJoiner,
            ToolOffer::NotZero,
            ToolMenuPlace::VideoTools,
            nullptr,
            cli};
}

ToolDescription Splitter()
{
    ToolCommandLine cli;
    // Both options take a whole-number value and differ only in the job form they ask for.
    cli.options = {{"--split-parts", "N", ToolJobForm::ByParts, {QStringLiteral("split FILE into N parts of equal length")}},
                   {"--split-seconds",
                    "S",
                    ToolJobForm::BySeconds,
                    {QStringLiteral("split FILE into parts of S seconds; the parts are"),
                     QStringLiteral("DIR/1.EXT, DIR/2.EXT, ... (EXT from the scenario's format)")}}};
    cli.noun = QStringLiteral("a split");
    cli.synopsis = {QStringLiteral("--split-parts N | --split-seconds S [--copy | --scenario NAME]"),
                    QStringLiteral("[--dest DIR] [--overwrite | --skip-existing] [--quiet]"),
                    QStringLiteral("[--progress json] FILE")};
    // The splitter accepts only --copy, and exactly one FILE rather than a list.
    cli.takes = {ToolExtra::Copy};
    cli.oneFile = true;
    // Unlike the joiner, this row names a main-window button.
    return {ToolKind::Splitter,
            QStringLiteral("Splitter"),
            QStringLiteral("Splitter"),
            23,
            &g_lSplitter,
            ToolOffer::One,
            ToolMenuPlace::VideoTools,
            "cmdSplitter",
            cli};
}

// The disc burner has no job on the command line: it needs a drive.
ToolDescription Burner()
{
    // The empty command line makes the burner a tool of the window program only.
    return {ToolKind::Burner,
            QStringLiteral("Audio CD Burner"),
            QStringLiteral("Audio Burner"),
            66,
            &g_lAudioBurner,
            ToolOffer::One,
            ToolMenuPlace::Recorders,
            nullptr,
            {}};
}

} // namespace

const QList<ToolDescription> &ToolTable()
{
    // The initializer order is the Tools menu order; a function-local static is built once,
    // safely, even under concurrent first calls.
    static const QList<ToolDescription> table = {Joiner(), Splitter(), Burner()};
    return table;
}

const ToolDescription &ToolOf(ToolKind kind)
{
    for (const ToolDescription &tool : ToolTable())
        if (tool.kind == kind)
            return tool;
    // A kind with no row stops the program instead of returning a reference to nothing.
    qFatal("ToolOf: a tool kind without a row in ToolTable");
}

bool ToolOffered(const ToolDescription &tool)
{
    // The flag pointer is dereferenced without a check, so every row must point at a real flag.
    switch (tool.offer) {
    case ToolOffer::One:
        return *tool.flag == 1;
    case ToolOffer::NotZero:
        return *tool.flag != 0;
    }
    return false;
}

bool SeparatorAfterTools(ToolMenuPlace place)
{
    switch (place) {
    // Only the place is decided here; the exactly-1 condition on a flag is left to the caller.
    case ToolMenuPlace::VideoTools:
        return true;
    case ToolMenuPlace::Recorders:
        return false;
    }
    return false;
}

const QList<ToolExtraOption> &ToolExtraOptions()
{
    // --name is taken only by the joiner; --copy by both the joiner and the splitter.
    static const QList<ToolExtraOption> options = {
        {ToolExtra::Name,
         "--name",
         "TEMPLATE",
         {QStringLiteral("the joined file's name (default"), QStringLiteral("Joined_File-[date]-[time].[dest_extension])")}},
        {ToolExtra::Copy,
         "--copy",
         nullptr,
         {QStringLiteral("with --join, --split-parts or --split-seconds: copy the"),
          QStringLiteral("pictures and sound as they are stored, without converting"),
          QStringLiteral("and without a scenario, into the first item's container"),
          QStringLiteral("(EXT is its extension; a --name with another extension"),
          QStringLiteral("names another container). The items must share codec,"),
          QStringLiteral("picture size, pixel format, sample aspect, sample rate,"),
          QStringLiteral("channel layout and codec header (AVI: frame rate too),"),
          QStringLiteral("else the join is refused naming each item that differs"),
          QStringLiteral("and how (status 1, nothing written). A split cuts at key"),
          QStringLiteral("frames: each part starts at the key frame at or before"),
          QStringLiteral("its planned start, so no picture is lost; the cut points"),
          QStringLiteral("are printed, and starts with no key frame between them"), QStringLiteral("make one part")}},
    };
    return options;
}

#pragma once

#include "engine/DestinationFormats.h"

#include <QString>
#include <QVector>

// One entry of the output formats table: the product's featured formats,
// whose built-in scenarios the scenario editor protects.
struct OutputFormat
{
    QString description;                      // the name of its built-in scenario
    const DestinationFormat *format = nullptr; // the format that scenario converts to
};

struct OutputFormatsTable
{
    OutputFormat defaultEntry;
    QVector<OutputFormat> entries;
    int lastIndex = -1;
};

// The table, filled by FillOutputFormats on first use.
const OutputFormatsTable &OutputFormats();
void FillOutputFormats();

// One description/pattern pair of the open-file dialogs' filter.
struct FormatFilterPair
{
    QString description;
    QString pattern;
};

// The filter pairs in order; the first is the dialogs' initial filter and
// holds the patterns of every other pair.
QVector<FormatFilterPair> SupportedFormatPairs();

// The filter text in the file dialog's syntax: one "Description (patterns)"
// entry per line, ";;"-separated, patterns separated by blanks.
QString SupportedFormatsFilter();

// The raw filter text the extension test searches: every description and
// pattern of the pairs, each followed by a NUL.
QString SupportedFormatsFilterText();

// True when "*." and the lower-cased last dot-separated piece of the name
// occur anywhere in the filter text (a plain substring test).
bool CheckFormatSupported(const QString &sFileName);

// Turns description/pattern pairs into a file dialog's filter string.
QString DialogFilterFromPairs(const QVector<FormatFilterPair> &pairs);

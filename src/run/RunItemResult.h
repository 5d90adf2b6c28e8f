#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>

// What became of one item (one job) of a run.
enum class RunOutcome {
    Pending, // not ended yet, or never taken
    Done,    // the job wrote its output
    Skipped, // the output existed and was kept
    Failed,  // an error, an empty output, a source that could not be opened
    Aborted, // stopped by Abort (or Cancel at the overwrite question)
};

struct RunItemResult
{
    RunOutcome outcome = RunOutcome::Pending;
    QString outputPath;
    // Why it failed (the engine's whole text, or the run's own) or was
    // skipped (RunTexts::outputExists()); empty otherwise.
    QString reason;
    QStringList warnings; // the engine's warnings of a job that finished
};

Q_DECLARE_METATYPE(RunItemResult)

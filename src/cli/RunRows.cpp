/*
 * A row's doing text is RunTexts::converting with its source's file name.
 */
#include "cli/RunRows.h"

#include "run/RunTexts.h"
#include "scenarios/DestinationNaming.h"

QString RunRows::doing(int row) const
{
    return RunTexts::converting(FileNameOfPath(source(row)));
}

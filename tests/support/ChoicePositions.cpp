/*
 * Turns a row of a scenario list, named by its token or its text, into the engine's position for
 * that row. Every per-list helper goes through position, and both position and positionOfText go
 * through known. known ends the test program with qFatal on a name the list lacks, so a caller
 * only ever gets a position it can use.
 */
#include "support/ChoicePositions.h"

#include <QtGlobal>

namespace Choice {

namespace {

long known(long position, ChoiceList list, const QString &name)
{
    // A position below the list's first engine position counts as not found; qFatal does not
    // return, so only found rows reach the return.
    if (position < EngineFirstPosition(list))
        qFatal("no row '%s' in scenario list %d", qPrintable(name), int(list));
    return position;
}

} // namespace

long position(ChoiceList list, const QString &token)
{
    return known(EnginePositionOfToken(list, token), list, token);
}

long positionOfText(ChoiceList list, const QString &text)
{
    const int row = ChoicePositionOfText(list, text);
    // The text lookup counts rows from 1, and 0 or less means no row: row 3 in a list whose first
    // position is 10 gives 3 - 1 + 10 = 12. A missing row is passed on as -1.
    return known(row > 0 ? row - 1 + EngineFirstPosition(list) : -1, list, text);
}

long format(const QString &token)
{
    return position(ChoiceList::DestinationFormat, token);
}

long videoCodec(const QString &token)
{
    return position(ChoiceList::VideoCodec, token);
}

long resolution(const QString &token)
{
    return position(ChoiceList::VideoResolution, token);
}

long videoRate(const QString &token)
{
    return position(ChoiceList::VideoRate, token);
}

long aspect(const QString &token)
{
    return position(ChoiceList::VideoAspect, token);
}

long frameRate(const QString &token)
{
    return position(ChoiceList::FrameRate, token);
}

long audioCodec(const QString &token)
{
    return position(ChoiceList::AudioCodec, token);
}

long audioRate(const QString &token)
{
    return position(ChoiceList::AudioRate, token);
}

long sampleRate(const QString &token)
{
    return position(ChoiceList::SampleRate, token);
}

long channels(const QString &token)
{
    return position(ChoiceList::AudioChannels, token);
}

} // namespace Choice

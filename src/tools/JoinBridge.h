#pragma once

#include "scenarios/ScenarioSettings.h"

#include <QString>

struct EngineSettings;

// The picture of a joiner's bridging job. The bridging scenario gives the
// bridge its container and codecs (an MPEG file the raw join can append);
// its picture is set here, item by item, so the bridge never decides the
// size, shape, rate or quality of the joined file:
// - every item keeps its own size and display shape: the final conversion
//   scales every piece once, to the first item's size and display shape or
//   to the destination scenario's size (a size given here too would be
//   scaled twice, and a letterbox entry's bars boxed again);
// - one frame rate for all pieces: the destination scenario's when it fixes
//   one, else the first item's;
// - a bit rate by the item's picture size and that rate, high enough that
//   the final conversion, not the bridge, decides the quality.
namespace JoinBridge {

// Bits a bridged pixel is given; the MPEG-2 encoder stops short of it on
// plain pictures and spends it on grain.
constexpr double kBitsPerPixel = 0.5;
constexpr long kMinKbps = 1500;
constexpr long kMaxKbps = 80000;

// The frame rate the destination scenario fixes (its manual rate, or a
// preset that names a rate); 0 when it keeps the source's.
double DestinationFrameRate(const ScenarioSettings &destination);

// The bridge's bit rate in kbps for a picture of that size ("1280x720")
// at that rate (0 or less: 30 fps is assumed).
long BitrateKbps(const QString &resolution, double fps);

// Sets the bridging job's picture on the engine, after the bridging
// scenario was applied: firstItemFps is the first item's frame rate as the
// engine reports it ("25", "29.97"; empty when unknown), itemResolution the
// item's size ("1280x720"; empty for sound alone).
void Apply(EngineSettings &engine, const ScenarioSettings &destination, const QString &firstItemFps,
           const QString &itemResolution);

} // namespace JoinBridge

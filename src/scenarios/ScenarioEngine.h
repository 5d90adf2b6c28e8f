#pragma once

#include "scenarios/ScenarioSettings.h"

#include <QString>

#include <optional>

class MediaEngine;

// Reading the number fields of a scenario.
namespace ScenarioNumbers {

// The leading number of a text, read leniently: blanks skipped, an
// optional sign, digits and an optional fraction; no number gives 0
// ("12abc" gives 12, "" gives 0, "-1" gives -1).
double LeadingNumber(const QString &text);

// The text as a 32-bit integer, read strictly: surrounding blanks allowed,
// nothing else; nothing for an empty text, a lone "-", or an out-of-range
// number.
std::optional<qint32> StrictInt32(const QString &text);

// The text as a decimal number (C locale), read strictly.
std::optional<double> StrictDouble(const QString &text);

} // namespace ScenarioNumbers

// Fills the engine's EngineSettings from the scenario's, in this order: the eight
// list positions (destination format, video codec, resolution, video rate
// preset, aspect, frame-rate preset, audio codec, audio rate preset), the
// sample rate read leniently, the audio channels (from 0), then each number
// field that is not "-1" read strictly (video bitrate, min rate, max rate,
// buffer, qmin, qmax, frame rate, audio bitrate, sample rate). Numbers set
// after the presets override what a preset filled. Each assignment stands
// alone: a list text not in its list or a number that cannot be read skips
// only that property. The rate presets go through the engine's setters,
// which fill the numbers from the engine's own tables.
void ApplyScenarioToEngine(const ScenarioSettings &settings, MediaEngine &engine);

#pragma once

#include "scenarios/ScenarioNumbers.h"
#include "scenarios/ScenarioSettings.h"

class MediaEngine;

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

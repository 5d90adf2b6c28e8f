#pragma once

// Position sliders of the players go where they are clicked: a click on the
// groove puts the handle under the pointer at once (and a drag goes on from
// there) instead of stepping a page towards it. The move reaches the slider's
// owner as the user's, through actionTriggered(SliderMove), like a drag.
//
// Keys of a player area seek by kKeySeekSeconds: Left back, Right forward.

class QSlider;

constexpr double kKeySeekSeconds = 5;

void MakeClickSeeks(QSlider *slider);

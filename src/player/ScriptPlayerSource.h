#pragma once

// The player's reader of effect scripts: the same rendering as conversion,
// so a script plays as it converts.

#include "player/PlayerSource.h"

#include <memory>
#include <string>

namespace avs {

// Opens a script for the player; nullptr with a one-line reason.
std::unique_ptr<player::PlayerSource> openScriptPlayerSource(const std::string &path, std::string *error);

} // namespace avs

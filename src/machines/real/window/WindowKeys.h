#pragma once
// A key press as SDL reports it, described in the terms of core/input/KeyPress.h (which
// turns it into PC key codes, as for every other key source).

#include <SDL_keyboard.h>

#include "core/input/KeyPress.h"

namespace platform::window {

input::KeyPress Describe(const SDL_Keysym& keysym);

}  // namespace platform::window

#pragma once
// The SDL2 window display: one resizable window titled "radarscope" showing the
// 640 × 480 picture at the largest whole scale that fits, centred on black.
// Alt+Enter toggles desktop fullscreen. Key events go into the keyboard buffer as PC
// key codes; Ctrl+C, Ctrl+Break and closing the window record Ctrl-Break.

#include <memory>

#include "platform/Display.h"

namespace platform::window {

// Called by graphics start (the window entry of the display table). nullptr when no
// graphical display can be had: neither DISPLAY nor WAYLAND_DISPLAY is set, SDL video
// cannot start, or SDL could only start a display no one sees (offscreen, dummy).
std::unique_ptr<Display> Open();

}  // namespace platform::window

#pragma once
// The SDL2 window display: one resizable window titled "radarscope", with the
// program's icon, showing the 640 × 480 picture centred on black at the largest whole
// scale of 2 or more that fits, else as large as its aspect allows (WindowLayout.h). It
// opens at the largest whole scale that fits the usable area with its frame, and is
// never smaller than 320 × 240.
// Alt+Enter and F11 toggle desktop fullscreen, Esc leaves it; leaving it puts the window
// back. Key events go into the keyboard buffer as PC key codes; Ctrl+C, Ctrl+Break and
// closing the window record Ctrl-Break.

#include <memory>

#include "devices/Display.h"

namespace platform::window {

// The window display, or nullptr when no
// graphical display can be had: neither DISPLAY nor WAYLAND_DISPLAY is set, SDL video
// cannot start, or SDL could only start a display no one sees (offscreen, dummy). A
// Wayland compositor without a seat, which SDL's video start would crash on, is left
// out (WaylandProbe.h): X11 is tried alone, where there is an X display. Named or not,
// the same.
std::unique_ptr<Display> Open(bool named);

// What the user asked of the window, before graphics start: its size as a whole
// multiple of the picture (0: the largest that fits; more than fits: the largest that
// does), and whether it opens fullscreen; `windowId`, where not 0, an X window made by
// another program (a screensaver daemon's) to show the picture in instead of a window
// of its own.
void Configure(int scale, bool fullscreen, unsigned long windowId = 0);

}  // namespace platform::window

#pragma once
// For the machines and the runtime, not the program: the graphics service's reset for a
// fresh run, whether it started, and the switch that leaves the framebuffer undrawn.

namespace platform::graphics {

// Graphics not started, settings at their defaults (a fresh run).
void Reset();

bool Started();

// Rasterizing on (the default, and after Reset) or off. Off, every drawing call still
// checks that graphics started and keeps the settings it changes, but leaves the
// framebuffer as it is: for soak runs of many virtual hours, whose pictures nobody
// reads. Capturing images and clearing the screen at a mode change work either way.
void SetRasterizing(bool on);

}  // namespace platform::graphics

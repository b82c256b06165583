#pragma once
// Whether SDL's Wayland driver may be started on the compositor it would find. SDL
// 2.26 dies of a null pointer inside its video start on a compositor that offers no
// seat (a headless one, say), so the registry is read first, here, through the same
// client library that SDL loads at run time.

namespace platform::window {

enum class WaylandCompositor {
  Absent,    // no compositor to be had (no library, nothing at WAYLAND_DISPLAY)
  Usable,    // offers a compositor and a seat
  Unusable,  // answers but offers no seat or no compositor: SDL must not start on it
};

// Connects as SDL would (WAYLAND_DISPLAY, else wayland-0), reads the globals once and
// disconnects.
WaylandCompositor ProbeWayland();

}  // namespace platform::window

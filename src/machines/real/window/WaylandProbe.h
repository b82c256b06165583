#pragma once
// Whether SDL's Wayland driver may be started on the compositor it would find. SDL
// 2.26 dies of a null pointer inside its video start on a compositor that offers no
// seat (a headless one, say), so the registry is read first, here, through the same
// client library that SDL loads at run time.

namespace platform::window {

enum class WaylandCompositor {
  Absent,    // no compositor to be had (no socket, no library, nothing at WAYLAND_DISPLAY)
  Usable,    // offers a compositor and a seat
  Unusable,  // answers but offers no seat or no compositor: SDL must not start on it
};

// Connects as SDL would (WAYLAND_SOCKET, WAYLAND_DISPLAY, else wayland-0 in
// XDG_RUNTIME_DIR), reads the globals once and disconnects; where there is no socket to
// connect to, does not try.
WaylandCompositor ProbeWayland();

}  // namespace platform::window

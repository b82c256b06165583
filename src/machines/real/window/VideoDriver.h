#pragma once
// Which of SDL's video drivers the window may use here.

namespace platform::window {

// Whether a graphical display is named at all (DISPLAY or WAYLAND_DISPLAY).
bool DisplayNamed();

// SDL tries X11 first, then Wayland (or the drivers SDL_VIDEODRIVER lists). A Wayland
// compositor that SDL's video start would crash on is taken out of its way: only X11
// is left to try, where there is an X display to try. False when nothing is left.
bool AvoidUnusableWayland();

// The drivers SDL falls back to when there is no display show nothing to anyone.
bool InvisibleDriver(const char* driver);

}  // namespace platform::window

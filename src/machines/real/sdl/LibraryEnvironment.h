#pragma once
// What the libraries under SDL would do of their own accord and this program must not:
// start programs (libdbus runs dbus-launch from PATH to start a session bus of its own)
// and write files (libpulse, looking for a sound server that is not there, makes
// ~/.config/pulse/ and a /tmp/pulse-XXXX it never removes). Both are steered by their
// environment variables, set here before SDL starts anything.

namespace platform::sdl {

// Called once, before SDL's first subsystem starts (and before any thread runs).
// Leaves alone whatever the user set, but a PULSE_CLIENTCONFIG that names no regular
// file, which is unset.
void SteerLibraries();

}  // namespace platform::sdl

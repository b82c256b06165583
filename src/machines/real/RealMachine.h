#pragma once
// The real machine: the terminal for the console and keys, SDL2 for sound and the
// window, the monotonic clock for pauses, local time for the clock.

#include <memory>

#include "core/settings/Settings.h"
#include "devices/Machine.h"

namespace platform {

// Sets up the terminal and sound and returns the machine to install, with the devices
// and the clock as `settings` chose them. A speaker named there that cannot be had
// ends the process with exit code 2 and says so, the terminal as it was.
std::unique_ptr<Machine> StartRealMachine(const settings::Settings& settings);

}  // namespace platform

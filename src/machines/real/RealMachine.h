#pragma once
// The real machine: the terminal for the console and keys, SDL2 for sound and the
// window, the monotonic clock for pauses, local time for the clock.

#include <memory>

#include "machine/Machine.h"

namespace platform {

// Sets up the terminal and sound and returns the machine to install.
std::unique_ptr<Machine> StartRealMachine();

}  // namespace platform

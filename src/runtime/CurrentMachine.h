#pragma once
// The machine the services run on: one at a time, installed before the program runs.

#include <memory>

#include "devices/Machine.h"

namespace platform {

// The installed machine; calling a service before any was installed aborts.
Machine& CurrentMachine();
// Makes `machine` the current one; resets the services' state (console cursor,
// keyboard buffer, graphics) for a fresh run.
void InstallMachine(std::unique_ptr<Machine> machine);

}  // namespace platform

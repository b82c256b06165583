#pragma once
// For the machines and the runtime, not the program: the graphics service's reset for a
// fresh run, and whether it started.

namespace platform::graphics {

// Graphics not started, settings at their defaults (a fresh run).
void Reset();

bool Started();

}  // namespace platform::graphics

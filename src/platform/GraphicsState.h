#pragma once
// Internal to the platform: the graphics service's state between runs.

namespace platform::graphics {

// Graphics not started, settings at their defaults (a fresh run).
void Reset();

bool Started();

}  // namespace platform::graphics

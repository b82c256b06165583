#pragma once
// The graphics screen's framebuffer and the display that shows it. The presenter
// composes frames with the one-frame afterglow: a pixel that is black now shows the
// last non-black colour it had since the previous frame, so a beam drawn and erased
// between two frames is still seen once.

#include <cstdint>
#include <memory>

#include "platform/Display.h"
#include "platform/raster/Framebuffer.h"

namespace platform::screen {

raster::Framebuffer& Framebuffer();

// Called by graphics start with the display found, by the machine's end with nullptr.
void Attach(std::unique_ptr<Display> display);
Display* Active();

// Called by the machines whenever the program gives the platform time: pumps the
// display's events and presents a frame when one is due (at most FramesPerSecond).
void Service(std::uint64_t nowMs);

// When Service has a frame to present next, or UINT64_MAX when nothing waits.
std::uint64_t NextFrameMs();

// The composed frame last presented (palette indices), for tests and displays.
const std::uint8_t* LastFrame();

// Forgets the display and the composed frame (a fresh run).
void Reset();

}  // namespace platform::screen

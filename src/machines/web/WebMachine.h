#pragma once
// The browser's machine: the console as text in the page, the screen as a canvas,
// keys from the page's key events, Web Audio for the speaker, the page's clock.
// Pauses hand control back to the browser until their deadline (Asyncify).

#include <cstdint>
#include <memory>

#include "devices/Machine.h"

namespace platform::web {

// Made once, by the page's program entry.
std::unique_ptr<Machine> StartWebMachine();

}  // namespace platform::web

// The machine's inspection, read by the page's benchmarks through the worker (the
// page keeps its own log of the sounds it made); nothing in the run asks for it. The
// times the program gave the machine time without pausing: the sweep's key polls, one
// a step.
extern "C" std::uint32_t WebPollCount();

#pragma once
// The browser's machine: the console as text in the page, the screen as a canvas,
// keys from the page's key events, Web Audio for the speaker, the page's clock.
// Pauses hand control back to the browser until their deadline (Asyncify).

#include <memory>

#include "machine/Machine.h"

namespace platform::web {

// Called once by the page's program entry.
std::unique_ptr<Machine> StartWebMachine();

}  // namespace platform::web

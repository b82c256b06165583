#pragma once
// The real machine's device tables: the displays graphics start tries and the speakers
// start-up tries, each in order, and what a user may name of them.

#include <span>

#include "core/settings/CommandLine.h"
#include "devices/Display.h"
#include "devices/SpeakerDriver.h"

namespace platform {

std::span<const DisplayDriver> DisplayTable();
std::span<const SpeakerDriver> SpeakerTable();

// The tables' names, for the command line, its usage text and the manual.
settings::Choices DeviceChoices();

}  // namespace platform

#pragma once
// The native program's command line: the settings record, or an answer before any
// device is started.

#include "core/settings/Settings.h"

namespace platform {

// Reads the options and the RADARSCOPE_* variables (core/settings/CommandLine.h) with
// the names of the device tables. --help prints the usage, --version
// `radarscope 1.x.y`, and the process ends with exit code 0 (101 when standard output
// cannot be written); a fault prints its one line on standard error and ends it with
// exit code 2. Nothing is started before: the terminal is as it was. Otherwise returns
// the settings.
settings::Settings ReadSettings(int argc, char** argv);

}  // namespace platform

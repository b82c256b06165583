#pragma once
// The command line and the RADARSCOPE_* variables, read into the settings record.
// Options are GNU style: `--name value` or `--name=value`, `-h` and `-V` short, `--`
// ends them; an option wins over its variable, and of an option given twice the later
// counts. Arguments that are not options are ignored, as the PC program ignored its
// command line. Pure: the environment comes in as a look-up.
//
// The names a user may give for the display and the speaker come from the machine's
// device tables, so that the usage text and the manual list exactly what the tables
// hold.

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/settings/Settings.h"

namespace platform::settings {

// The rows of the device tables, by name, in the tables' order.
struct Choices {
  std::vector<std::string_view> displays;
  std::vector<std::string_view> speakers;
};

struct Outcome {
  enum class Kind { Run, Help, Version, Error };
  Kind kind = Kind::Run;
  Settings settings;
  // For an Error: one line, without its line end, saying what was wrong and what is
  // accepted.
  std::string message;
};

// A variable's value, or nullptr when it is not set.
using Environment = std::function<const char*(const char* name)>;

// `arguments`: the command line without the program's name. The first of --help,
// --version or a fault found, in order, decides; the variables are read only for a run
// and may be faulty too (an empty one counts as unset). With a fault, the settings
// hold only whether --hold was given.
Outcome ReadCommandLine(std::span<const std::string_view> arguments, const Environment& environment,
                        const Choices& choices);

// One option as the usage text and the manual list it.
struct OptionHelp {
  std::string shortName;  // "-h", or empty
  std::string longName;   // "--help"
  std::string value;      // "NAME", or empty when it takes none
  std::string text;       // what it does, in one sentence or two
  std::string variable;   // the variable that sets it too, or empty
};

// Every option, in the order the usage lists them.
std::vector<OptionHelp> Options(const Choices& choices);

// What --help prints: the usage line, what the program does, the options, the keys.
std::string Usage(const Choices& choices);

}  // namespace platform::settings

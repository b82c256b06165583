// The command line and the RADARSCOPE_* variables read into the settings record: each
// option and variable, and each faulty one with its message; the usage text names every
// row of the real machine's device tables.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "CaseName.h"
#include "core/settings/CommandLine.h"
#include "machines/real/Devices.h"

using namespace platform::settings;

namespace {

const Choices TestChoices{{"window", "kitty", "symbols"}, {"sdl", "wav", "silent"}};

Settings With(void (*change)(Settings&)) {
  Settings settings;
  change(settings);
  return settings;
}

struct Case {
  const char* name;
  std::vector<std::string_view> arguments;
  std::map<std::string, std::string> variables;
  Outcome::Kind kind;
  Settings settings;    // for a run
  const char* message;  // for a fault: the line it must be
};

using Kind = Outcome::Kind;

// Every option, as an unknown one's message lists them.
#define ALL_OPTIONS                                                                                     \
  "--help, --version, --display, --speaker, --mute, --fullscreen, --scale, --at, --record, --seconds, " \
  "--code, "                                                                                            \
  "--screensaver, --window-id, --verbose, --hold"

const Case Cases[] = {
    {"nothing: the usual order, the computer's clock", {}, {}, Kind::Run, {}, ""},
    {"arguments that are not options are ignored", {"1", "-", "q"}, {}, Kind::Run, {}, ""},
    {"help", {"--help"}, {}, Kind::Help, {}, ""},
    {"h", {"-h"}, {}, Kind::Help, {}, ""},
    {"version", {"-V"}, {}, Kind::Version, {}, ""},
    {"the first answer counts", {"--version", "--help"}, {}, Kind::Version, {}, ""},
    {"help before a fault", {"--help", "--nonsense"}, {}, Kind::Help, {}, ""},
    {"help with a faulty variable", {"--help"}, {{"RADARSCOPE_AT", "soon"}}, Kind::Help, {}, ""},
    {"display, value apart",
     {"--display", "kitty"},
     {},
     Kind::Run,
     With([](Settings& s) { s.display = "kitty"; }),
     ""},
    {"display, value joined",
     {"--display=symbols"},
     {},
     Kind::Run,
     With([](Settings& s) { s.display = "symbols"; }),
     ""},
    {"display from its variable",
     {},
     {{"RADARSCOPE_DISPLAY", "window"}},
     Kind::Run,
     With([](Settings& s) { s.display = "window"; }),
     ""},
    {"the option wins over its variable",
     {"--display", "kitty"},
     {{"RADARSCOPE_DISPLAY", "window"}},
     Kind::Run,
     With([](Settings& s) { s.display = "kitty"; }),
     ""},
    {"an empty variable counts as unset", {}, {{"RADARSCOPE_DISPLAY", ""}}, Kind::Run, {}, ""},
    {"speaker", {"--speaker", "wav"}, {}, Kind::Run, With([](Settings& s) { s.speaker = "wav"; }), ""},
    {"speaker from its variable",
     {},
     {{"RADARSCOPE_SPEAKER", "silent"}},
     Kind::Run,
     With([](Settings& s) { s.speaker = "silent"; }),
     ""},
    {"mute is the silent speaker",
     {"--mute"},
     {{"RADARSCOPE_SPEAKER", "sdl"}},
     Kind::Run,
     With([](Settings& s) { s.speaker = "silent"; }),
     ""},
    {"of two the later counts",
     {"--mute", "--speaker=sdl"},
     {},
     Kind::Run,
     With([](Settings& s) { s.speaker = "sdl"; }),
     ""},
    {"fullscreen and scale",
     {"--fullscreen", "--scale", "3"},
     {},
     Kind::Run,
     With([](Settings& s) {
       s.fullscreen = true;
       s.scale = 3;
     }),
     ""},
    {"at with a space and seconds",
     {"--at", "2026-12-24 17:59:55"},
     {},
     Kind::Run,
     With([](Settings& s) { s.at = LocalStart{2026, 12, 24, 17, 59, 55}; }),
     ""},
    {"at with T, no seconds",
     {"--at=2026-12-24T18:00"},
     {},
     Kind::Run,
     With([](Settings& s) { s.at = LocalStart{2026, 12, 24, 18, 0, 0}; }),
     ""},
    {"at from its variable, 29 February of a leap year",
     {},
     {{"RADARSCOPE_AT", "2028-02-29 23:59:59"}},
     Kind::Run,
     With([](Settings& s) { s.at = LocalStart{2028, 2, 29, 23, 59, 59}; }),
     ""},
    {"verbose and hold",
     {"--verbose", "--hold"},
     {},
     Kind::Run,
     With([](Settings& s) {
       s.verbose = true;
       s.holdOnError = true;
     }),
     ""},
    {"a clip",
     {"--record", "show.gif", "--seconds=20", "--code", "-1"},
     {},
     Kind::Run,
     With([](Settings& s) {
       s.record = "show.gif";
       s.recordSeconds = 20;
       s.recordCode = -1;
     }),
     ""},
    {"a screensaver in its daemon's window",
     {"--screensaver"},
     {{"XSCREENSAVER_WINDOW", "0x2a00007"}},
     Kind::Run,
     With([](Settings& s) {
       s.screensaver = true;
       s.windowId = 0x2a00007;
     }),
     ""},
    {"a daemon's own words",
     {"-root", "-window-id", "4242"},
     {},
     Kind::Run,
     With([](Settings& s) {
       s.screensaver = true;
       s.windowId = 4242;
     }),
     ""},
    {"the daemon's window counts only for a screensaver",
     {},
     {{"XSCREENSAVER_WINDOW", "nonsense"}},
     Kind::Run,
     {},
     ""},
    {"after -- nothing is an option", {"--", "--nonsense"}, {}, Kind::Run, {}, ""},
    // Faults.
    {"an unknown option",
     {"--nonsense"},
     {},
     Kind::Error,
     {},
     "radarscope: unknown option '--nonsense' (options: " ALL_OPTIONS "; radarscope --help says more)"},
    {"an unknown short option",
     {"-x"},
     {},
     Kind::Error,
     {},
     "radarscope: unknown option '-x' (options: " ALL_OPTIONS "; radarscope --help says more)"},
    {"a missing value",
     {"--display"},
     {},
     Kind::Error,
     {},
     "radarscope: --display needs a value (one of window, kitty, symbols)"},
    {"a missing time",
     {"--at"},
     {},
     Kind::Error,
     {},
     "radarscope: --at needs a value (YYYY-MM-DD HH:MM[:SS] or YYYY-MM-DDTHH:MM[:SS])"},
    {"a value for a flag",
     {"--fullscreen=yes"},
     {},
     Kind::Error,
     {},
     "radarscope: --fullscreen takes no value"},
    {"an unknown display",
     {"--display", "vga"},
     {},
     Kind::Error,
     {},
     "radarscope: unknown display 'vga' for --display (one of window, kitty, symbols)"},
    {"an unknown display in the variable",
     {},
     {{"RADARSCOPE_DISPLAY", "vga"}},
     Kind::Error,
     {},
     "radarscope: unknown display 'vga' for RADARSCOPE_DISPLAY (one of window, kitty, symbols)"},
    {"an unknown speaker",
     {"--speaker=beeper"},
     {},
     Kind::Error,
     {},
     "radarscope: unknown speaker 'beeper' for --speaker (one of sdl, wav, silent)"},
    {"a scale of 0",
     {"--scale", "0"},
     {},
     Kind::Error,
     {},
     "radarscope: bad scale '0' for --scale (a whole number from 1 to 100)"},
    {"a scale that is no number",
     {"--scale=2x"},
     {},
     Kind::Error,
     {},
     "radarscope: bad scale '2x' for --scale (a whole number from 1 to 100)"},
    {"a time without its minutes",
     {"--at", "2026-12-24 18"},
     {},
     Kind::Error,
     {},
     "radarscope: bad time '2026-12-24 18' for --at (YYYY-MM-DD HH:MM[:SS] or YYYY-MM-DDTHH:MM[:SS])"},
    {"a day that does not exist",
     {"--at", "2026-02-29 18:00"},
     {},
     Kind::Error,
     {},
     "radarscope: bad time '2026-02-29 18:00' for --at (YYYY-MM-DD HH:MM[:SS] or YYYY-MM-DDTHH:MM[:SS])"},
    {"24 o'clock",
     {"--at", "2026-12-24 24:00"},
     {},
     Kind::Error,
     {},
     "radarscope: bad time '2026-12-24 24:00' for --at (YYYY-MM-DD HH:MM[:SS] or YYYY-MM-DDTHH:MM[:SS])"},
    {"a clip's length without a clip",
     {"--seconds", "20"},
     {},
     Kind::Error,
     {},
     "radarscope: --seconds and --code go with --record FILE"},
    {"a clip too long",
     {"--record", "a.gif", "--seconds", "601"},
     {},
     Kind::Error,
     {},
     "radarscope: bad length '601' for --seconds (a whole number of seconds from 1 to 600)"},
    {"a code out of range",
     {"--record", "a.gif", "--code", "32768"},
     {},
     Kind::Error,
     {},
     "radarscope: bad code '32768' for --code (a whole number from -32768 to 32767)"},
    {"a window for no screensaver",
     {"--window-id=0x2a"},
     {},
     Kind::Error,
     {},
     "radarscope: --window-id goes with --screensaver"},
    {"a window id that is none",
     {"--screensaver", "--window-id", "0x"},
     {},
     Kind::Error,
     {},
     "radarscope: bad window id '0x' for --window-id (an X window's id, decimal or 0x hexadecimal)"},
    {"a faulty variable under a good option still fails",
     {"--at", "2026-12-24 18:00"},
     {{"RADARSCOPE_AT", "tonight"}},
     Kind::Error,
     {},
     "radarscope: bad time 'tonight' for RADARSCOPE_AT (YYYY-MM-DD HH:MM[:SS] or YYYY-MM-DDTHH:MM[:SS])"},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class CommandLine : public testing::TestWithParam<Case> {};

TEST_P(CommandLine, GivesTheSettingsOrItsFault) {
  const Case& c = GetParam();
  const Outcome outcome = ReadCommandLine(
      c.arguments,
      [&](const char* name) -> const char* {
        const auto found = c.variables.find(name);
        return found == c.variables.end() ? nullptr : found->second.c_str();
      },
      TestChoices);
  EXPECT_EQ(outcome.kind, c.kind);
  if (c.kind == Kind::Run) { EXPECT_EQ(outcome.settings, c.settings); }
  if (c.kind == Kind::Error) { EXPECT_EQ(outcome.message, c.message); }
}

INSTANTIATE_TEST_SUITE_P(Cases, CommandLine, testing::ValuesIn(Cases), CaseName<Case>);

TEST(Usage, NamesEveryRowOfTheRealTables) {
  const Choices choices = platform::DeviceChoices();
  const std::string usage = Usage(choices);
  for (const auto* names : {&choices.displays, &choices.speakers}) {
    ASSERT_FALSE(names->empty());
    for (const std::string_view name : *names) EXPECT_NE(usage.find(name), std::string::npos) << name;
  }
  std::size_t i = 0;
  for (const auto& row : platform::DisplayTable()) EXPECT_EQ(choices.displays.at(i++), row.name);
  i = 0;
  for (const auto& row : platform::SpeakerTable()) EXPECT_EQ(choices.speakers.at(i++), row.name);
  for (const OptionHelp& option : Options(choices)) EXPECT_NE(usage.find(option.longName), std::string::npos);
  // Every line fits an 80-column terminal.
  for (std::size_t start = 0; start < usage.size();) {
    const std::size_t end = usage.find('\n', start);
    EXPECT_LE(end - start, 80u) << usage.substr(start, end - start);
    start = end + 1;
  }
}

}  // namespace

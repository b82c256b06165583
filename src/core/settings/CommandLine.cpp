#include "core/settings/CommandLine.h"

#include <algorithm>
#include <optional>

namespace platform::settings {
namespace {

constexpr std::string_view TimeForms = "YYYY-MM-DD HH:MM[:SS] or YYYY-MM-DDTHH:MM[:SS]";
constexpr int MaxScale = 100;
constexpr std::string_view WindowIdForm = "an X window's id, decimal or 0x hexadecimal";
// A clip's longest: a GIF frame stays at most 655.35 s, and a pause lasts up to 65.5.
constexpr int MaxSeconds = 600;

// "a, b or c".
std::string Listed(const std::vector<std::string_view>& names, std::string_view last = " or ") {
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += i + 1 == names.size() ? last : std::string_view(", ");
    text += names[i];
  }
  return text;
}

bool Named(const std::vector<std::string_view>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

std::optional<int> WholeNumber(std::string_view text, int most, int least = 1) {
  if (text.empty() || text.size() > 5) return std::nullopt;
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value < least || value > most) return std::nullopt;
  return value;
}

// What one option does with its value; `from` names where the value came from (the
// option or the variable), for the message. An empty result: taken.
struct Spec {
  std::string_view shortName, longName, value, variable;
  std::string (*take)(Settings& settings, std::string_view value, std::string_view from,
                      const Choices& choices);
  // Another name it answers to, which the usage does not list.
  std::string_view alias = {};
};

// A device's name: one of a table's rows, or the message saying which there are.
std::string TakeName(std::string& chosen, const std::vector<std::string_view>& names, std::string_view kind,
                     std::string_view value, std::string_view from) {
  if (!Named(names, value))
    return "unknown " + std::string(kind) + " '" + std::string(value) + "' for " + std::string(from) +
           " (one of " + Listed(names, ", ") + ")";
  chosen = value;
  return {};
}

std::string TakeDisplay(Settings& settings, std::string_view value, std::string_view from,
                        const Choices& choices) {
  return TakeName(settings.display, choices.displays, "display", value, from);
}

std::string TakeSpeaker(Settings& settings, std::string_view value, std::string_view from,
                        const Choices& choices) {
  return TakeName(settings.speaker, choices.speakers, "speaker", value, from);
}

std::string TakeScale(Settings& settings, std::string_view value, std::string_view from, const Choices&) {
  const std::optional<int> scale = WholeNumber(value, MaxScale);
  if (!scale)
    return "bad scale '" + std::string(value) + "' for " + std::string(from) + " (a whole number from 1 to " +
           std::to_string(MaxScale) + ")";
  settings.scale = *scale;
  return {};
}

std::string TakeRecord(Settings& settings, std::string_view value, std::string_view from, const Choices&) {
  if (value.empty()) return std::string(from) + " needs a file name";
  settings.record = value;
  return {};
}

std::string TakeSeconds(Settings& settings, std::string_view value, std::string_view from, const Choices&) {
  const std::optional<int> seconds = WholeNumber(value, MaxSeconds);
  if (!seconds)
    return "bad length '" + std::string(value) + "' for " + std::string(from) +
           " (a whole number of seconds from 1 to " + std::to_string(MaxSeconds) + ")";
  settings.recordSeconds = *seconds;
  return {};
}

// A code as the prompt reads one: a signed 16-bit number.
std::string TakeCode(Settings& settings, std::string_view value, std::string_view from, const Choices&) {
  const bool negative = value.starts_with('-');
  const std::optional<int> magnitude = WholeNumber(value.substr(negative ? 1 : 0), 32768, 0);
  if (!magnitude || (!negative && *magnitude > 32767))
    return "bad code '" + std::string(value) + "' for " + std::string(from) +
           " (a whole number from -32768 to 32767)";
  settings.recordCode = negative ? -*magnitude : *magnitude;
  return {};
}

// An X window's id, as `xwininfo` and screensaver daemons write it: decimal or 0x hex.
std::string TakeWindowId(Settings& settings, std::string_view value, std::string_view from, const Choices&) {
  const bool hex = value.starts_with("0x") || value.starts_with("0X");
  const std::string_view digits = value.substr(hex ? 2 : 0);
  unsigned long id = 0;
  bool good = !digits.empty() && digits.size() <= (hex ? 8u : 10u);
  for (const char c : digits) {
    const int digit = c >= '0' && c <= '9'          ? c - '0'
                      : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : hex && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                    : -1;
    if (digit < 0) good = false;
    id = id * (hex ? 16 : 10) + static_cast<unsigned long>(digit < 0 ? 0 : digit);
  }
  if (!good || id == 0 || id > 0xFFFFFFFFUL)
    return "bad window id '" + std::string(value) + "' for " + std::string(from) + " (" +
           std::string(WindowIdForm) + ")";
  settings.windowId = id;
  return {};
}

std::string TakeAt(Settings& settings, std::string_view value, std::string_view from, const Choices&) {
  settings.at = ParseLocalStart(value);
  if (!settings.at)
    return "bad time '" + std::string(value) + "' for " + std::string(from) + " (" + std::string(TimeForms) +
           ")";
  return {};
}

const Spec Specs[] = {
    {"-h", "--help", "", "", nullptr},
    {"-V", "--version", "", "", nullptr},
    {"", "--display", "NAME", "RADARSCOPE_DISPLAY", TakeDisplay},
    {"", "--speaker", "NAME", "RADARSCOPE_SPEAKER", TakeSpeaker},
    {"", "--mute", "", "",
     [](Settings& settings, std::string_view, std::string_view, const Choices&) {
       settings.speaker = "silent";
       return std::string();
     }},
    {"", "--fullscreen", "", "",
     [](Settings& settings, std::string_view, std::string_view, const Choices&) {
       settings.fullscreen = true;
       return std::string();
     }},
    {"", "--scale", "N", "", TakeScale},
    {"", "--at", "TIME", "RADARSCOPE_AT", TakeAt},
    {"", "--record", "FILE", "", TakeRecord},
    {"", "--seconds", "S", "", TakeSeconds},
    {"", "--code", "N", "", TakeCode},
    // Screensaver daemons start their programs with -root, and preview them with
    // -window-id: both taken as they write them.
    {"", "--screensaver", "", "",
     [](Settings& settings, std::string_view, std::string_view, const Choices&) {
       settings.screensaver = true;
       return std::string();
     },
     "-root"},
    {"", "--window-id", "ID", "XSCREENSAVER_WINDOW", TakeWindowId, "-window-id"},
    {"", "--verbose", "", "",
     [](Settings& settings, std::string_view, std::string_view, const Choices&) {
       settings.verbose = true;
       return std::string();
     }},
    {"", "--hold", "", "",
     [](Settings& settings, std::string_view, std::string_view, const Choices&) {
       settings.holdOnError = true;
       return std::string();
     }},
};

// What an option's value may be, for its messages.
std::string Accepts(const Spec& spec, const Choices& choices) {
  if (spec.take == TakeDisplay) return "one of " + Listed(choices.displays, ", ");
  if (spec.take == TakeSpeaker) return "one of " + Listed(choices.speakers, ", ");
  if (spec.take == TakeAt) return std::string(TimeForms);
  if (spec.take == TakeRecord) return "a GIF file to write";
  if (spec.take == TakeSeconds) return "a whole number of seconds from 1 to " + std::to_string(MaxSeconds);
  if (spec.take == TakeCode) return "a whole number from -32768 to 32767";
  if (spec.take == TakeWindowId) return std::string(WindowIdForm);
  return "a whole number from 1 to " + std::to_string(MaxScale);
}

const Spec* Find(std::string_view name) {
  for (const Spec& spec : Specs)
    if (name == spec.longName || (!spec.shortName.empty() && name == spec.shortName) ||
        (!spec.alias.empty() && name == spec.alias))
      return &spec;
  return nullptr;
}

std::string Accepted() {
  std::string text;
  for (const Spec& spec : Specs) {
    if (!text.empty()) text += ", ";
    text += spec.longName;
  }
  return text;
}

Outcome Fault(std::string message) { return {Outcome::Kind::Error, {}, "radarscope: " + std::move(message)}; }

}  // namespace

std::optional<LocalStart> ParseLocalStart(std::string_view text) {
  // Positions of the digits in "YYYY-MM-DD HH:MM:SS".
  if (text.size() != 16 && text.size() != 19) return std::nullopt;
  auto digits = [&](std::size_t at, std::size_t count) -> std::optional<int> {
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
      if (text[i] < '0' || text[i] > '9') return std::nullopt;
      value = value * 10 + (text[i] - '0');
    }
    return value;
  };
  if (text[4] != '-' || text[7] != '-' || (text[10] != ' ' && text[10] != 'T') || text[13] != ':')
    return std::nullopt;
  if (text.size() == 19 && text[16] != ':') return std::nullopt;
  const auto year = digits(0, 4), month = digits(5, 2), day = digits(8, 2), hour = digits(11, 2),
             minute = digits(14, 2);
  const auto second = text.size() == 19 ? digits(17, 2) : std::optional<int>(0);
  if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;
  if (*year < 1900 || *month < 1 || *month > 12 || *hour > 23 || *minute > 59 || *second > 59)
    return std::nullopt;
  const bool leap = (*year % 4 == 0 && *year % 100 != 0) || *year % 400 == 0;
  constexpr int Days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const int inMonth = Days[*month - 1] + (*month == 2 && leap ? 1 : 0);
  if (*day < 1 || *day > inMonth) return std::nullopt;
  return LocalStart{*year, *month, *day, *hour, *minute, *second};
}

namespace {

Outcome Read(std::span<const std::string_view> arguments, const Environment& environment, const Choices& choices) {
  Outcome outcome;
  // What the options set, to be laid over what the variables set.
  std::vector<std::pair<const Spec*, std::string_view>> given;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    if (argument == "--") break;
    if (argument.size() < 2 || argument[0] != '-') continue;
    const std::size_t equals = argument.starts_with("--") ? argument.find('=') : std::string_view::npos;
    const std::string_view name = argument.substr(0, equals);
    const Spec* spec = Find(name);
    if (spec == nullptr)
      return Fault("unknown option '" + std::string(argument) + "' (options: " + Accepted() +
                   "; radarscope --help says more)");
    if (spec->longName == "--help") return {Outcome::Kind::Help, {}, {}};
    if (spec->longName == "--version") return {Outcome::Kind::Version, {}, {}};
    std::string_view value;
    if (spec->value.empty()) {
      if (equals != std::string_view::npos) return Fault(std::string(name) + " takes no value");
    } else if (equals != std::string_view::npos) {
      value = argument.substr(equals + 1);
    } else if (i + 1 < arguments.size()) {
      value = arguments[++i];
    } else {
      return Fault(std::string(name) + " needs a value (" + Accepts(*spec, choices) + ")");
    }
    given.emplace_back(spec, value);
  }
  // The daemon's window counts only for a screensaver.
  bool screensaver = false;
  for (const auto& option : given) screensaver = screensaver || option.first->longName == "--screensaver";
  for (const Spec& spec : Specs) {
    if (spec.variable.empty() || (spec.take == TakeWindowId && !screensaver)) continue;
    const char* value = environment(std::string(spec.variable).c_str());
    if (value == nullptr || *value == '\0') continue;
    std::string fault = spec.take(outcome.settings, value, spec.variable, choices);
    if (!fault.empty()) return Fault(std::move(fault));
  }
  bool clipOnly = false, windowOnly = false;
  for (const auto& [spec, value] : given) {
    std::string fault = spec->take(outcome.settings, value, spec->longName, choices);
    if (!fault.empty()) return Fault(std::move(fault));
    clipOnly = clipOnly || spec->take == TakeSeconds || spec->take == TakeCode;
    windowOnly = windowOnly || spec->take == TakeWindowId;
  }
  if (clipOnly && outcome.settings.record.empty()) return Fault("--seconds and --code go with --record FILE");
  if (windowOnly && !screensaver) return Fault("--window-id goes with --screensaver");
  return outcome;
}

}  // namespace

Outcome ReadCommandLine(std::span<const std::string_view> arguments, const Environment& environment,
                        const Choices& choices) {
  Outcome outcome = Read(arguments, environment, choices);
  // A fault is an error too: --hold, wherever it stands, keeps its line on the screen.
  if (outcome.kind == Outcome::Kind::Error) {
    for (const std::string_view argument : arguments) {
      if (argument == "--") break;
      outcome.settings.holdOnError = outcome.settings.holdOnError || argument == "--hold";
    }
  }
  return outcome;
}

std::vector<OptionHelp> Options(const Choices& choices) {
  auto help = [](const Spec& spec, std::string text) {
    return OptionHelp{std::string(spec.shortName), std::string(spec.longName), std::string(spec.value),
                      std::move(text), std::string(spec.variable)};
  };
  const std::string displays = Listed(choices.displays);
  const std::string speakers = Listed(choices.speakers);
  return {
      help(*Find("--help"), "print a short usage and exit"),
      help(*Find("--version"), "print the version and exit"),
      help(*Find("--display"),
           "show the radar screen on " + displays +
               " (default: the window where there is a graphical display, else the best the "
               "terminal can show)"),
      help(*Find("--speaker"), "play the tones on " + speakers + " (default: the first that opens)"),
      help(*Find("--mute"), "no sound, as --speaker silent: every tone and pause keeps its length"),
      help(*Find("--fullscreen"), "open the window fullscreen"),
      help(*Find("--scale"), "open the window at N times 640 x 480, made smaller where it would not fit"),
      help(*Find("--at"), "start the scope's clock at this local time (" + std::string(TimeForms) +
                              ") and let it run on from there"),
      help(*Find("--record"),
           "write a clip of the radar screen to FILE as an animated GIF, taken on a simulated "
           "machine as fast as drawing allows: no window, no sound, no waiting (with --at for "
           "the Christmas Eve show)"),
      help(*Find("--seconds"), "the clip's length in seconds of the run's own time (default 30)"),
      help(*Find("--code"), "the code the clip's run is given at the prompt (default 1)"),
      help(*Find("--screensaver"),
           "be a screensaver: the radar screen alone at the original pace, silent, "
           "fullscreen (or in --window-id's window) until any key or a SIGTERM, which end it "
           "with 0; on Christmas Eve the show plays"),
      help(*Find("--window-id"), "with --screensaver, show it in this X window (a screensaver daemon's)"),
      help(*Find("--verbose"), "let the libraries' messages through to standard error"),
      help(*Find("--hold"),
           "after an error (an exit status other than 0 and 255), wait for Enter before ending: for a "
           "terminal opened just for the run, as the menu entry's"),
  };
}

std::string Usage(const Choices& choices) {
  std::string text =
      "Usage: radarscope [OPTION]...\n"
      "\n"
      "Dial up a remote radar service and watch its scope: a re-creation of a small PC\n"
      "program of the DOS era. At the prompt type a number and Enter: it paces every\n"
      "pause of the run, in milliseconds (1 is the original pace, 0 as fast as drawing\n"
      "allows). After the dial-up the radar screen opens in a window, or in the\n"
      "terminal itself. On 24 December from 18:00 a target drifts across the scope.\n"
      "\n"
      "Options:\n";
  constexpr std::size_t Column = 22;
  for (const OptionHelp& option : Options(choices)) {
    std::string names =
        "  " + (option.shortName.empty() ? "    " : option.shortName + ", ") + option.longName;
    if (!option.value.empty()) names += " " + option.value;
    std::string body = option.text;
    if (!option.variable.empty()) body += " [" + option.variable + "]";
    // The text wrapped at 80 columns, from its column on.
    std::string line = names.size() + 2 > Column ? names + "\n" + std::string(Column, ' ')
                                                 : names + std::string(Column - names.size(), ' ');
    std::size_t width = Column;
    std::size_t at = 0;
    while (at < body.size()) {
      std::size_t end = body.find(' ', at);
      if (end == std::string::npos) end = body.size();
      const std::string_view word(body.data() + at, end - at);
      if (width > Column && width + 1 + word.size() > 80) {
        line += "\n" + std::string(Column, ' ');
        width = Column;
      } else if (width > Column) {
        line += ' ';
        ++width;
      }
      line += word;
      width += word.size();
      at = end + 1;
    }
    text += line + "\n";
  }
  text +=
      "\n"
      "Keys:\n"
      "  q                   quit (exit status 0); Alt+F10 too\n"
      "  Alt+Enter, F11      fullscreen in the window, and back; Esc leaves it\n"
      "  Print Screen        in the window: save the picture in your pictures folder\n"
      "  Ctrl+C              Ctrl-Break: exit status 255 at the next key read\n"
      "  Ctrl+\\              end at once\n"
      "\n"
      "An option wins over its variable. Also read: DISPLAY and WAYLAND_DISPLAY (the\n"
      "graphical display), TERM (unset or dumb: no pictures in the terminal), TZ (the\n"
      "clock's time zone). The manual: man 6 radarscope\n";
  return text;
}

}  // namespace platform::settings

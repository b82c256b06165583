#include "machines/real/CommandLine.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace platform {
namespace {

constexpr std::string_view Usage =
    "Usage: radarscope [--help | --version]\n"
    "\n"
    "Dial up a remote radar service and watch its scope: a re-creation of a small PC\n"
    "program of the DOS era. At the prompt type a number and Enter: it paces every\n"
    "pause of the run, in milliseconds (1 is the original pace, 0 as fast as drawing\n"
    "allows). After the dial-up the radar screen opens in a window, or in the terminal\n"
    "itself. On 24 December from 18:00 a target drifts across the scope.\n"
    "\n"
    "Keys:\n"
    "  q                   quit (exit status 0); Alt+F10 too\n"
    "  Alt+Enter           fullscreen in the window, and back\n"
    "  Ctrl+C              Ctrl-Break: exit status 255 at the next key read\n"
    "  Ctrl+\\              end at once\n"
    "\n"
    "Environment:\n"
    "  RADARSCOPE_DISPLAY  the display: window, kitty, sixel, symbols or quarters\n"
    "  DISPLAY, WAYLAND_DISPLAY\n"
    "                      the graphical display for the window\n"
    "  TERM                the terminal's type (unset or dumb: no pictures in it)\n"
    "  TZ                  the time zone of the scope's clock\n"
    "\n"
    "Other arguments are ignored. The manual: man 6 radarscope\n";

[[noreturn]] void Answer(std::string_view text) {
  const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  std::exit(written && std::fflush(stdout) == 0 ? 0 : 101);
}

}  // namespace

void AnswerCommandLine(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--help") Answer(Usage);
    if (argument == "--version") Answer("radarscope " RADARSCOPE_VERSION "\n");
  }
}

}  // namespace platform

#pragma once
// What a user may choose for a run: the devices by name, the window's size and
// fullscreen, the moment the program's clock starts at. Read once at the start (from
// the command line and the RADARSCOPE_* variables, CommandLine.h) and handed to the
// machine, which alone acts on it. Pure.

#include <optional>
#include <string>
#include <string_view>

namespace platform::settings {

// A local date and time as a user writes it, its fields checked (the day exists in
// its month, 00:00:00 to 23:59:59).
struct LocalStart {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  bool operator==(const LocalStart&) const = default;
};

struct Settings {
  // A display table row's name; empty: the table's usual order.
  std::string display;
  // A speaker table row's name; empty: the table's usual order.
  std::string speaker;
  // The window opens fullscreen.
  bool fullscreen = false;
  // The window's size as a whole multiple of 640 × 480, made smaller where it would
  // not fit; 0: the largest that fits.
  int scale = 0;
  // The program's clock starts at this local time and runs on from there; none: the
  // computer's clock.
  std::optional<LocalStart> at;
  // What the libraries print on standard error reaches it (otherwise, while standard
  // error is the terminal the program draws on, it is dropped).
  bool verbose = false;
  // A run that ends in an error waits for Enter before it ends, so that a terminal
  // opened just for the run (the menu entry's) stays to show why.
  bool holdOnError = false;
  // Record a clip of the radar screen to this GIF instead of running for a person:
  // `recordSeconds` of the run's own time, `recordCode` typed at the prompt.
  std::string record;
  int recordSeconds = 30;
  int recordCode = 1;
  // A screensaver: the radar screen alone at the original pace, silent, fullscreen or
  // in `windowId` (an X window a screensaver daemon hands over; 0: none), until any key
  // or a SIGTERM, which end it with 0.
  bool screensaver = false;
  unsigned long windowId = 0;

  bool operator==(const Settings&) const = default;
};

// "YYYY-MM-DD HH:MM", "YYYY-MM-DDTHH:MM", each with ":SS" or without (then 0), a
// four-digit year from 1900. Nothing when the text is not one of these or names no
// real moment (30 February, 24:00).
std::optional<LocalStart> ParseLocalStart(std::string_view text);

}  // namespace platform::settings

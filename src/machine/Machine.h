#pragma once
// The machine the program runs on: the devices behind the services. The real one
// (terminal, SDL2) is installed by main; tests install the simulated one.

#include <cstdint>
#include <memory>
#include <string_view>

#include "machine/Display.h"

namespace platform {

struct LocalTime {
  int year, month, day, dayOfWeek;  // month 1-12, day 1-31, 0 = Sunday
  int hour, minute, second, hundredths;
};

// A place on the text console: column 1 to 80, row 1 to 25.
struct ConsoleCursor {
  int column = 1, row = 1;
  bool operator==(const ConsoleCursor&) const = default;
};

class Machine {
 public:
  virtual ~Machine() = default;

  // Text console output, 80 × 25. The console service keeps the cursor and says
  // where each call happens; the text wraps at column 80 and a line end or a wrap on
  // row 25 scrolls. False when the output failed.
  virtual bool ConsoleClear() = 0;
  virtual bool ConsoleMoveTo(ConsoleCursor from, ConsoleCursor to) = 0;
  virtual bool ConsoleWrite(std::string_view text, ConsoleCursor at) = 0;
  virtual bool ConsoleLineEnd(ConsoleCursor at) = 0;

  // Monotonic time in milliseconds.
  virtual std::uint64_t NowMs() = 0;
  // Sleeps for the milliseconds (never spinning), gathering keys and keeping displays
  // alive. Oversleep is carried into the next pause, so a run of pauses keeps its
  // total length.
  virtual void Pause(std::uint16_t milliseconds) = 0;
  // Gathers keys and lets displays present, without sleeping.
  virtual void GiveTime() = 0;
  // Waits until a key code is buffered or a Ctrl-Break is recorded. False when no
  // source can deliver a key any more (input at its end, nothing else open).
  virtual bool WaitForKey() = 0;

  virtual LocalTime Now() = 0;

  virtual void SpeakerOn(std::uint16_t hertz) = 0;
  virtual void SpeakerOff() = 0;

  // Graphics start: finds a display, or nullptr when none can be had.
  virtual std::unique_ptr<Display> OpenDisplay() = 0;

  // Memory that is never given back; nullptr when it cannot be had.
  virtual void* Allocate(std::uint16_t bytes) = 0;

  // Ends the program with the exit code: restores what it must, never returns.
  [[noreturn]] virtual void End(int exitCode) = 0;
};

}  // namespace platform

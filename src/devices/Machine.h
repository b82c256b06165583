#pragma once
// The machine the program runs on: the devices behind the services, installed before
// the program runs (InstallMachine).

#include <cstdint>
#include <memory>
#include <string_view>

#include "devices/ConsoleGrid.h"
#include "devices/Display.h"

namespace platform {

struct LocalTime {
  int year, month, day, dayOfWeek;  // month 1-12, day 1-31, 0 = Sunday
  int hour, minute, second, hundredths;
};

class Machine {
 public:
  virtual ~Machine() = default;

  // The text console: its cells and its cursor, which the console service writes. A
  // machine that shows the cells (when it next shows anything) needs nothing more.
  ConsoleGrid& Console() { return console_; }
  const ConsoleGrid& Console() const { return console_; }

  // Text console output as it happens, for a machine that passes it on (a terminal):
  // each call made just before the grid takes it, with the cursor as it was. False
  // when the output failed.
  virtual bool ConsoleClear() { return true; }
  virtual bool ConsoleMoveTo(ConsoleCursor /*from*/, ConsoleCursor /*to*/) { return true; }
  virtual bool ConsoleWrite(std::string_view /*text*/, ConsoleCursor /*at*/) { return true; }
  virtual bool ConsoleLineEnd(ConsoleCursor /*at*/) { return true; }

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

 private:
  ConsoleGrid console_;
};

}  // namespace platform

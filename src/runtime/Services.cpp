// The small services: keyboard, speaker, pause, clock, memory and program end, each a
// thin layer over the current machine.

#include <cstdlib>

#include "devices/KeyBuffer.h"
#include "runtime/Clock.h"
#include "runtime/ConsoleInternal.h"
#include "runtime/CurrentMachine.h"
#include "runtime/Keyboard.h"
#include "runtime/Memory.h"
#include "runtime/Pause.h"
#include "runtime/ProgramEnd.h"
#include "runtime/Speaker.h"

using namespace platform;

bool KeyPressed() {
  CurrentMachine().GiveTime();
  return !keys::Empty() || keys::BreakPending();
}

char ReadKey() {
  for (;;) {
    if (keys::BreakPending()) console::ActOnBreak();
    if (!keys::Empty()) return static_cast<char>(keys::Pop());
    // No source can deliver a key any more: what the PC's DOS gave at the end of input.
    if (!CurrentMachine().WaitForKey() && keys::Empty() && !keys::BreakPending()) return 26;
  }
}

void Sound(std::uint16_t Hertz) {
  if (Hertz == 0) {
    CurrentMachine().SpeakerOff();
    return;
  }
  CurrentMachine().SpeakerOn(Hertz);
}

void NoSound() { CurrentMachine().SpeakerOff(); }

void Delay(std::uint16_t Milliseconds) {
  if (Milliseconds == 0) return;
  CurrentMachine().Pause(Milliseconds);
}

DateOfDay GetDate() {
  const LocalTime now = CurrentMachine().Now();
  return {static_cast<std::uint16_t>(now.year), static_cast<std::uint16_t>(now.month),
          static_cast<std::uint16_t>(now.day), static_cast<std::uint16_t>(now.dayOfWeek)};
}

TimeOfDay GetTime() {
  const LocalTime now = CurrentMachine().Now();
  return {static_cast<std::uint16_t>(now.hour), static_cast<std::uint16_t>(now.minute),
          static_cast<std::uint16_t>(now.second), static_cast<std::uint16_t>(now.hundredths)};
}

void* GetMem(std::uint16_t Bytes) { return CurrentMachine().Allocate(Bytes); }

[[noreturn]] void Halt(int ExitCode) {
  CurrentMachine().End(ExitCode);
  std::abort();  // End never returns
}

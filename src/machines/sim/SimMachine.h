#pragma once
// The simulated machine that tests and benchmarks run the program on: the console's
// grid read as characters, keys scripted at virtual times, a log of speaker
// events, a virtual clock, and a program end that unwinds to the test.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "devices/Machine.h"

namespace platform::sim {

// A speaker event: the speaker set to `hertz` (0: off) at virtual time `atMs`.
struct Tone {
  std::uint64_t atMs;
  std::uint16_t hertz;
  bool operator==(const Tone&) const = default;
};

// Thrown by End: the program ended with this exit code.
struct Ended {
  int exitCode;
};

// Thrown when virtual time reaches the limit set with StopAt.
struct OutOfTime {};

// Thrown when virtual time has stood still for as long as StopWhenStill allows.
struct TimeStandsStill {};

class SimMachine final : public platform::Machine {
 public:
  explicit SimMachine(platform::LocalTime start);

  // Scripted input. Each byte of `text` is one key code (13 is Enter); keys of one
  // call arrive together at `atMs`.
  void Type(std::uint64_t atMs, std::string_view text);
  void Scan(std::uint64_t atMs, std::uint8_t scan);  // a two-code key
  void Break(std::uint64_t atMs);                    // Ctrl-Break

  void SetDisplayAvailable(bool available) { displayAvailable_ = available; }
  void SetMemoryAvailable(bool available) { memoryAvailable_ = available; }
  // The display graphics start gets, in place of one that shows nothing.
  void SetDisplay(std::unique_ptr<platform::Display> display) { display_ = std::move(display); }
  // Virtual time at which the run is stopped (OutOfTime is thrown).
  void StopAt(std::uint64_t ms) { stopAtMs_ = ms; }
  // A run whose pauses take no time gets no nearer to that: it is stopped after it has
  // given time (paused, or looked at the keys) this many times in a row while virtual
  // time stayed where it was (TimeStandsStill is thrown).
  void StopWhenStill(std::uint64_t times) { stillLimit_ = times; }
  // Called at the start of every pause, with the virtual time; from the time set with
  // QuietUntil on, when one is set.
  void OnPause(std::function<void(std::uint64_t)> hook) { onPause_ = std::move(hook); }
  // The pause hook is not called before virtual time `ms` (a long run that looks only
  // now and then).
  void QuietUntil(std::uint64_t ms) { quietUntilMs_ = ms; }
  // Called whenever the program gives time without pausing (key polls).
  void OnPoll(std::function<void(std::uint64_t)> hook) { onPoll_ = std::move(hook); }
  // The clock stands still at the start time (virtual time still runs for pauses).
  void FreezeClock() { clockFrozen_ = true; }

  // Its inspection: what tests, benchmarks and the icon maker read of a run (with the
  // presenter's LastFrame for the picture); nothing in the run asks for any of it.
  // Row `row` (1-based) of the console: 80 characters, '?' for one not in ASCII.
  std::string Row(int row) const;
  // The console's cursor.
  int CursorColumn() const { return Console().Cursor().column; }
  int CursorRow() const { return Console().Cursor().row; }
  const std::vector<Tone>& Tones() const { return tones_; }
  std::uint64_t VirtualMs() const { return nowMs_; }
  std::uint64_t PauseCount() const { return pauses_; }
  // Memory requests made, granted or not.
  int Allocations() const { return allocations_; }

  // platform::Machine
  std::uint64_t NowMs() override { return nowMs_; }
  void Pause(std::uint16_t milliseconds) override;
  void GiveTime() override;
  bool WaitForKey() override;
  platform::LocalTime Now() override;
  void SpeakerOn(std::uint16_t hertz) override;
  void SpeakerOff() override;
  std::unique_ptr<platform::Display> OpenDisplay() override;
  void* Allocate(std::uint16_t bytes) override;
  [[noreturn]] void End(int exitCode) override;

 private:
  struct ScriptedInput {
    std::uint64_t atMs;
    std::vector<std::uint8_t> codes;
    bool ctrlBreak;
  };

  // The scripted keys due by `upToMs` into the keyboard buffer.
  void Deliver(std::uint64_t upToMs) {
    if (!script_.empty() && script_.front().atMs <= upToMs) DeliverDue(upToMs);
  }
  void DeliverDue(std::uint64_t upToMs);
  // Counts a time the program gave, and whether virtual time moved on with it.
  void GaveTime(bool moved) {
    stillTimes_ = moved ? 0 : stillTimes_ + 1;
    if (stillTimes_ > stillLimit_) throw TimeStandsStill{};
  }

  platform::LocalTime start_;
  std::uint64_t nowMs_ = 0;
  std::uint64_t stopAtMs_ = UINT64_MAX;
  std::uint64_t stillLimit_ = UINT64_MAX;
  std::uint64_t stillTimes_ = 0;  // in a row, up to now
  std::uint64_t pauses_ = 0;
  std::deque<ScriptedInput> script_;
  std::vector<Tone> tones_;
  bool displayAvailable_ = true;
  bool memoryAvailable_ = true;
  int allocations_ = 0;
  std::unique_ptr<platform::Display> display_;
  std::function<void(std::uint64_t)> onPause_;
  std::uint64_t quietUntilMs_ = 0;
  std::function<void(std::uint64_t)> onPoll_;
  bool clockFrozen_ = false;
  std::vector<std::unique_ptr<std::uint8_t[]>> blocks_;
};

// Installs a fresh simulated machine whose clock starts at `start`; it lives until
// the next machine is installed.
SimMachine& Install(platform::LocalTime start);

struct RunResult {
  int exitCode = -1;       // -1: stopped by StopAt or StopWhenStill
  bool outOfTime = false;
  bool timeStoodStill = false;
};

// Runs `program` on the current (simulated) machine until it ends.
RunResult Run(void (*program)());

}  // namespace platform::sim

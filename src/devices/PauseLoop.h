#pragma once
// The pauses of a machine that sleeps on a wall clock (the real one, the page): the
// loop that sleeps a pause out over a PauseClock, letting it end at once where it ends
// before the next frame, and the wait of what goes out at once (a tone, console text)
// for the wall clock to reach the program's time. The machine gives its clock, what it
// looks after between sleeps, and its own sleep.

#include <cstdint>

#include "core/PauseClock.h"

namespace platform {

class PauseLoop {
 public:
  class Host {
   public:
    virtual ~Host() = default;
    // The wall clock, in microseconds.
    virtual std::int64_t WallUs() = 0;
    // When the next frame is due (microseconds of the wall clock), a pause that ends
    // before it ends at once.
    virtual std::int64_t FrameDueUs() = 0;
    // Looks after what came since the last look, at wall time `nowUs`; before each
    // look at the clock's target.
    virtual void Look(std::int64_t nowUs) = 0;
    // Sleeps towards `targetUs` from `nowUs`: at most to it, and earlier for whatever
    // needs the machine meanwhile.
    virtual void Sleep(std::int64_t targetUs, std::int64_t nowUs) = 0;
  };

  PauseLoop(Host& host, PauseClock clock) : host_(host), clock_(clock) {}

  // The program's time, in milliseconds: the wall clock's, or later while it runs ahead.
  std::uint64_t NowMs() { return static_cast<std::uint64_t>(clock_.ProgramUs(host_.WallUs()) / 1000); }
  // How far the program's time is ahead of the wall clock.
  std::int64_t AheadUs() { return clock_.AheadUs(host_.WallUs()); }

  // A pause of the milliseconds.
  void Pause(std::uint16_t milliseconds);
  // Waits until the wall clock reaches the program's time.
  void CatchUp();

 private:
  // Sleeps until the wall clock reaches `target`. With `mayRunAhead` it ends as soon as
  // `target` comes before the next frame.
  void SleepUntil(std::int64_t target, bool mayRunAhead, std::int64_t now);

  Host& host_;
  PauseClock clock_;
};

}  // namespace platform

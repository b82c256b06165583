#pragma once
// The program's clock as the pauses move it on, against the wall clock.
//
// A pause ends at an absolute deadline: its length after the moment it began, less
// what the pause before it overslept (up to a limit), so that a run of pauses keeps
// its total length.
//
// A pause that ends before the next frame is shown need not sleep at all. Nothing the
// program does before that frame can be seen until it is shown, so the pause ends at
// once and the program's clock runs ahead of the wall clock to the pause's end; the
// pause that reaches past the frame sleeps to it, and the frame shows just what it
// would have shown had every pause slept. A steady sweep of short pauses then wakes
// once a frame instead of once a pause. What goes out at once (a tone, console text)
// first waits for the wall clock to reach the program's time, so it comes at its own
// moment; keys are read at the sleeps, at most a frame late.
//
// On one clock (`chained`), a pause begins where the pause before it ended instead, so
// that the pauses' ends are their lengths added up from the first, on one clock: what
// passes between two pauses (the drawing, a hand-over to the browser) counts for
// nothing, nor does how coarsely the wall clock is read, as long as the wall clock is
// no further past the last end than the oversleep that is owed.
//
// Pure: times are microseconds of a monotonic clock, passed in.

#include <algorithm>
#include <cstdint>

namespace platform {

class PauseClock {
 public:
  // An oversleep longer than `maxDebtUs` is owed only up to it, or, with
  // `dropLong`, not at all (a sleep held up for long, as in a hidden browser tab: the
  // run goes on at its pace instead of making up for it).
  // `chained`: the pauses on one clock (above).
  explicit PauseClock(std::int64_t maxDebtUs, bool dropLong = false, bool chained = false)
      : maxDebtUs_(maxDebtUs), dropLong_(dropLong), chained_(chained) {}

  // The program's time: the wall time, or later while it runs ahead.
  std::int64_t ProgramUs(std::int64_t wallUs) const { return std::max(wallUs, aheadUs_); }
  // How far the program's time is ahead of `wallUs`: what a tone or console text waits
  // for before it goes out, and what the time of day is read with.
  std::int64_t AheadUs(std::int64_t wallUs) const { return ProgramUs(wallUs) - wallUs; }

  // Begins a pause of `lengthUs` at wall time `wallUs`: returns when it ends, on the
  // wall clock. The pause is over once the wall clock is there (then Woke), or once
  // RunAhead lets it end early.
  std::int64_t Begin(std::int64_t lengthUs, std::int64_t wallUs) {
    if (chained_) {
      const std::int64_t behind = wallUs - lastEndUs_;
      const std::int64_t start = behind <= maxDebtUs_ ? lastEndUs_ : dropLong_ ? wallUs : wallUs - maxDebtUs_;
      lastEndUs_ = start + lengthUs;
      return lastEndUs_;
    }
    const std::int64_t target = ProgramUs(wallUs) + lengthUs - debtUs_;
    debtUs_ = 0;
    return target;
  }

  // Whether a pause ending at `targetUs` may end now, the program's clock running ahead
  // to `targetUs`: when that comes before `limitUs`, the next frame's time.
  bool RunAhead(std::int64_t targetUs, std::int64_t limitUs) {
    if (targetUs >= limitUs) return false;
    aheadUs_ = targetUs;
    return true;
  }

  // The wall clock has reached `targetUs` (a pause's end, or the program's time that a
  // tone waited for) at `wallUs`: what it overslept is owed to the next pause.
  void Woke(std::int64_t targetUs, std::int64_t wallUs) {
    const std::int64_t late = std::max<std::int64_t>(wallUs - targetUs, 0);
    debtUs_ = late <= maxDebtUs_ ? late : dropLong_ ? 0 : maxDebtUs_;
    aheadUs_ = 0;
  }

 private:
  std::int64_t maxDebtUs_;
  bool dropLong_;
  bool chained_;
  std::int64_t debtUs_ = 0;
  std::int64_t lastEndUs_ = 0;  // on one clock: where the last pause ended
  std::int64_t aheadUs_ = 0;  // the program's time while it runs ahead
};

}  // namespace platform

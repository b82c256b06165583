#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/PauseClock.h"
#include "devices/PauseLoop.h"

namespace {

using platform::PauseClock;

constexpr std::int64_t FrameUs = 16667;

struct SweepRun {
  std::vector<int> frames;  // for each frame shown, the steps drawn by then
  int sleeps = 0;
  std::int64_t endUs = 0;  // the program's time at the end
};

// A machine as the pauses see it: drawing takes no time, the wall clock moves only in
// sleeps, which wake on time; a frame is shown at each multiple of FrameUs that a sleep
// reaches. Each step draws, then pauses for `pauseUs`.
SweepRun Sweep(int steps, std::int64_t pauseUs, bool mayRunAhead) {
  PauseClock clock(100000);
  SweepRun run;
  std::int64_t wall = 0, nextFrame = FrameUs;
  for (int drawn = 1; drawn <= steps; ++drawn) {
    const std::int64_t target = clock.Begin(pauseUs, wall);
    for (;;) {
      if (wall >= target) {
        clock.Woke(target, wall);
        break;
      }
      if (mayRunAhead && clock.RunAhead(target, nextFrame)) break;
      ++run.sleeps;
      if (nextFrame <= target) {
        wall = nextFrame;
        run.frames.push_back(drawn);
        nextFrame += FrameUs;
      } else {
        wall = target;
      }
    }
  }
  run.endUs = clock.ProgramUs(wall);
  return run;
}

TEST(PauseClock, ShortPausesWakeOnceAFrameAndTheFramesShowWhatEverySleepWouldHave) {
  for (const std::int64_t pauseUs : {1000, 2000, 7000, 16000, 16667, 40000}) {
    SCOPED_TRACE(pauseUs);
    const SweepRun slept = Sweep(600, pauseUs, false);
    const SweepRun ahead = Sweep(600, pauseUs, true);
    EXPECT_EQ(ahead.frames, slept.frames);
    EXPECT_EQ(ahead.endUs, slept.endUs);
    EXPECT_EQ(ahead.endUs, 600 * pauseUs);
    // At most a sleep to each frame and one to the end of the pause that spans it.
    EXPECT_LE(ahead.sleeps, 2 * static_cast<int>(ahead.frames.size()) + 1);
  }
  EXPECT_LE(Sweep(600, 2000, true).sleeps, 75);  // against 600
}

TEST(PauseClock, NeverRunsAheadPastTheFrameOrWithoutOne) {
  PauseClock clock(100000);
  EXPECT_FALSE(clock.RunAhead(clock.Begin(2000, 0), 0)) << "no display: every pause sleeps";
  EXPECT_FALSE(clock.RunAhead(clock.Begin(2000, 0), 2000)) << "a pause ending at the frame sleeps to it";
  EXPECT_TRUE(clock.RunAhead(clock.Begin(2000, 0), 2001));
  EXPECT_EQ(clock.ProgramUs(0), 2000);
  EXPECT_EQ(clock.ProgramUs(5000), 5000) << "the wall clock past the program's";
}

TEST(PauseClock, APauseStartsFromTheProgramsTimeAndATonesWaitEndsTheLead) {
  PauseClock clock(100000);
  ASSERT_TRUE(clock.RunAhead(clock.Begin(3000, 100), 16000));
  ASSERT_TRUE(clock.RunAhead(clock.Begin(3000, 150), 16000));
  EXPECT_EQ(clock.ProgramUs(200), 6100);
  // A tone waits for the wall clock to reach 6100; it wakes 40 µs late, which the
  // next pause makes up.
  clock.Woke(6100, 6140);
  EXPECT_EQ(clock.ProgramUs(6140), 6140);
  EXPECT_EQ(clock.Begin(3000, 6140), 9100);
}

TEST(PauseClock, OversleepIsOwedUpToTheLimitOrDroppedPastIt) {
  struct Case {
    std::int64_t lateUs;
    bool dropLong;
    std::int64_t owedUs;
  };
  for (const Case& c : {Case{0, false, 0}, Case{5000, false, 5000}, Case{20000, false, 20000},
                        Case{25000, false, 20000}, Case{20000, true, 20000}, Case{25000, true, 0}}) {
    SCOPED_TRACE(testing::Message() << c.lateUs << (c.dropLong ? " dropped" : " capped"));
    PauseClock clock(20000, c.dropLong);
    const std::int64_t target = clock.Begin(10000, 0);
    clock.Woke(target, target + c.lateUs);
    const std::int64_t wall = target + c.lateUs;
    EXPECT_EQ(clock.Begin(50000, wall), wall + 50000 - c.owedUs);
  }
  // A pause shorter than what is owed is over at once, and owes the rest.
  PauseClock clock(100000);
  clock.Woke(0, 30000);
  const std::int64_t target = clock.Begin(10000, 30000);
  EXPECT_EQ(target, 10000);
  clock.Woke(target, 30000);
  EXPECT_EQ(clock.Begin(10000, 30000), 20000);
}

// On one clock the pauses' ends add up their lengths, whatever passes between them and
// however coarsely the wall clock is read; otherwise the time between them counts.
TEST(PauseClock, OnOneClockTheTimeBetweenPausesAndTheClocksGrainAddNothing) {
  struct Case {
    bool chained;
    std::int64_t grainUs;  // the wall clock read in whole multiples of it
    std::int64_t endUs;    // the last pause's end after 600 steps of 2 ms, drawn in 300 µs each
  };
  for (const Case& c : {Case{true, 1, 1200000}, Case{true, 1000, 1200000}, Case{false, 1, 600 * 2300}}) {
    SCOPED_TRACE(testing::Message() << (c.chained ? "on one clock" : "from each pause's start") << ", grain "
                                    << c.grainUs);
    PauseClock clock(20000, true, c.chained);
    std::int64_t wall = 0, target = 0;
    const auto read = [&] { return wall / c.grainUs * c.grainUs; };
    for (int step = 0; step < 600; ++step) {
      wall += 300;
      target = clock.Begin(2000, read());
      wall = std::max(wall, target);
      // Woken up to a millisecond late, as a browser's timers wake.
      wall += step % 3 * 400;
      clock.Woke(target, read());
    }
    EXPECT_EQ(target, c.endUs);
  }
  // Past the limit behind the last end, the next pause starts from now.
  PauseClock clock(20000, true, true);
  clock.Woke(clock.Begin(2000, 0), 2000);
  EXPECT_EQ(clock.Begin(2000, 30000), 32000);
}

// A machine as the pause loop sees it: the wall clock moves only in its sleeps, which
// wake at their target or at the next frame (one each 16 ms), whichever comes first.
struct ScriptedHost final : platform::PauseLoop::Host {
  std::int64_t wall = 0;
  std::int64_t frameDue = 16000;
  std::vector<std::int64_t> looks;   // the wall times looked at
  std::vector<std::int64_t> sleeps;  // the targets slept towards
  std::int64_t WallUs() override { return wall; }
  std::int64_t FrameDueUs() override { return frameDue; }
  void Look(std::int64_t nowUs) override { looks.push_back(nowUs); }
  void Sleep(std::int64_t targetUs, std::int64_t) override {
    sleeps.push_back(targetUs);
    wall = std::min(targetUs, frameDue);
    if (wall == frameDue) frameDue += 16000;
  }
};

TEST(PauseLoop, PausesBeforeTheFrameEndAtOnceAndWhatGoesOutWaitsForTheWallClock) {
  ScriptedHost host;
  platform::PauseLoop loop(host, PauseClock(100000));
  loop.Pause(5);
  loop.Pause(5);
  EXPECT_TRUE(host.sleeps.empty());
  EXPECT_EQ(host.looks, (std::vector<std::int64_t>{0, 0})) << "a look before each pause ends";
  EXPECT_EQ(loop.NowMs(), 10u);
  EXPECT_EQ(loop.AheadUs(), 10000);
  // A tone: the wall clock is slept to the program's time.
  loop.CatchUp();
  EXPECT_EQ(host.sleeps, (std::vector<std::int64_t>{10000}));
  EXPECT_EQ(host.wall, 10000);
  EXPECT_EQ(loop.AheadUs(), 0);
  // A pause across the frame sleeps to the frame; the rest of it, before the next
  // frame, ends at once.
  loop.Pause(10);
  EXPECT_EQ(host.sleeps, (std::vector<std::int64_t>{10000, 20000}));
  EXPECT_EQ(host.wall, 16000);
  EXPECT_EQ(loop.NowMs(), 20u);
}

}  // namespace

// The sweep loop on the simulated machine: the beam, the keys, whole runs.

#include <gtest/gtest.h>

#include <cmath>

#include "ScreenReader.h"
#include "SimSupport.h"
#include "present/Presenter.h"
#include "program/Program.h"
#include "program/RunState.h"

namespace {

double Distance(int x, int y) { return std::hypot(x - 300, y - 240); }

TEST(Sweep, OneRevolutionWipesTheDiscAndNothingElse) {
  platform::sim::SimMachine& m = platform::sim::Install(At(1994, 1, 5, 12, 0, 0));
  m.Type(0, "1\r");
  platform::raster::Framebuffer before;
  std::uint64_t sweepPauses = 0;
  bool checked = false;
  m.OnPause([&](std::uint64_t) {
    if (DelayUnit != 1 || SweepAngle > 360 || Fb().At(300, 60) != 9) return;  // still the prelude
    ++sweepPauses;
    if (sweepPauses == 1) {
      EXPECT_EQ(SweepAngle, 360);
      EXPECT_EQ(ReadText(Fb(), 30, 380, 5, 9), "Time:") << "the clock is drawn before the first beam";
      // Paint the disc so that the beam's wiping shows.
      for (int y = 0; y < platform::raster::Height; ++y)
        for (int x = 0; x < platform::raster::Width; ++x)
          if (Distance(x, y) < 179.5) Fb().Set(x, y, 4);
      before = Fb();
    }
    if (sweepPauses == 361) {
      EXPECT_EQ(SweepAngle, 0);
      for (int y = 0; y < platform::raster::Height; ++y)
        for (int x = 0; x < platform::raster::Width; ++x) {
          const double d = Distance(x, y);
          if (d < 178.5) {
            ASSERT_EQ(Fb().At(x, y), 0) << x << "," << y;
          }
          // Beyond the beam, everything stays: the ring, header, date box, clock panel.
          if (d >= 179.5 && !(x >= 1 && x <= 160 && y >= 370 && y <= 420)) {
            ASSERT_EQ(Fb().At(x, y), before.At(x, y)) << x << "," << y;
          }
        }
      checked = true;
      throw platform::sim::Ended{-2};
    }
  });
  platform::sim::Run(RunProgram);
  EXPECT_TRUE(checked);
}

// Runs to the sweep, sends the keys when the sweep has made `stepsFirst` steps, and
// tells how the run ended and at which angle.
struct KeyRun {
  int exitCode;
  int endAngle;
  std::string console;  // the row above the cursor's at the end
};

KeyRun RunWithKeys(const std::function<void(platform::sim::SimMachine&, std::uint64_t)>& keys) {
  platform::sim::SimMachine& m = platform::sim::Install(At(1994, 1, 5, 12, 0, 0));
  m.Type(0, "1\r");
  bool sent = false;
  m.OnPause([&](std::uint64_t now) {
    if (!sent && SweepAngle == 350 && Fb().At(300, 60) == 9) {
      sent = true;
      keys(m, now + 1);
    }
  });
  m.StopAt(60000);
  const platform::sim::RunResult result = platform::sim::Run(RunProgram);
  return {result.exitCode, SweepAngle, m.Row(m.CursorRow() - 1)};
}

TEST(Sweep, TheQuitKeyAndTheOthers) {
  // The keys arrive during the pause after the beam at 350: the step at 349 reads.
  const KeyRun quit = RunWithKeys([](platform::sim::SimMachine& m, std::uint64_t t) { m.Type(t, "q"); });
  EXPECT_EQ(quit.exitCode, 0);
  EXPECT_EQ(quit.endAngle, 349);

  const KeyRun others = RunWithKeys([](platform::sim::SimMachine& m, std::uint64_t t) { m.Type(t, "Q x\r\x1b"); });
  EXPECT_EQ(others.exitCode, -1) << "ran on until stopped";

  // One key a step: "q" behind three others is read at the fourth step.
  const KeyRun queued = RunWithKeys([](platform::sim::SimMachine& m, std::uint64_t t) { m.Type(t, "abcq"); });
  EXPECT_EQ(queued.exitCode, 0);
  EXPECT_EQ(queued.endAngle, 346);
}

TEST(Sweep, TwoCodeKeysAreReadOverTwoSteps) {
  const KeyRun altF10 = RunWithKeys([](platform::sim::SimMachine& m, std::uint64_t t) { m.Scan(t, 113); });
  EXPECT_EQ(altF10.exitCode, 0);
  EXPECT_EQ(altF10.endAngle, 348) << "0 at 349, then 113 at 348";

  const KeyRun f1 = RunWithKeys([](platform::sim::SimMachine& m, std::uint64_t t) { m.Scan(t, 59); });
  EXPECT_EQ(f1.exitCode, -1);
}

TEST(Sweep, CtrlBreakEndsWith255) {
  const KeyRun broken = RunWithKeys([](platform::sim::SimMachine& m, std::uint64_t t) { m.Break(t); });
  EXPECT_EQ(broken.exitCode, 255);
  EXPECT_EQ(broken.endAngle, 349) << "acted on at the next step's key read";
  EXPECT_EQ(broken.console.substr(0, 3), "^C ");
}

TEST(Sweep, ChristmasEveFromStartToEnd) {
  platform::sim::SimMachine& m = platform::sim::Install(At(2026, 12, 24, 17, 59, 30));
  m.Type(0, "1\r");
  // Revolutions last 722 ms and more; by 18:01 the track has long been over.
  m.StopAt(90000);
  std::uint64_t firstShown = 0;
  int firstShownSpeed = 0;
  m.OnPause([&](std::uint64_t now) {
    if (firstShown == 0 && TrackSpeed > 10 && MessageStep == 2) {
      firstShown = now;
      firstShownSpeed = TrackSpeed;
    }
  });
  const platform::sim::RunResult result = platform::sim::Run(RunProgram);
  EXPECT_TRUE(result.outOfTime);
  EXPECT_EQ(firstShownSpeed, 11);
  EXPECT_TRUE(TrackStopped);
  EXPECT_GT(TrackSpeed, 204);
  EXPECT_EQ(MessageStep, 195);  // 194 moves, from 1
  EXPECT_EQ(ReadText(Fb(), 1, 50, 18, 12), "Command directs to");
  EXPECT_EQ(ReadText(Fb(), 1, 65, 17, 12), "continue tracking");
  EXPECT_EQ(ReadText(Fb(), 1, 80, 16, 12), "do not intercept");
  // Four warbles of five tones, after the 22 dial tone events.
  EXPECT_EQ(m.Tones().size(), 22u + 4 * 6);
  EXPECT_EQ(ReadText(Fb(), 450, 400, 10, 9), "12/24/2026");
}

TEST(Sweep, AnyOtherDayShowsOnlyTheClock) {
  platform::sim::SimMachine& m = platform::sim::Install(At(2026, 12, 23, 18, 30, 0));
  m.Type(0, "1\r");
  m.StopAt(40000);
  platform::sim::Run(RunProgram);
  EXPECT_TRUE(TrackStopped);
  EXPECT_EQ(MessageStep, 1);
  EXPECT_EQ(m.Tones().size(), 22u);
  EXPECT_EQ(CountColor(Fb(), 1, 40, 190, 90, 12), 0);
}

}  // namespace

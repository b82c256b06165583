// The radar screen's setup and the target sprite on the simulated machine.

#include <gtest/gtest.h>

#include <cmath>

#include "ScreenReader.h"
#include "SimSupport.h"
#include "core/raster/Draw.h"
#include "present/Presenter.h"
#include "program/Program.h"
#include "program/RunState.h"
#include "program/radar/Radar.h"
#include "runtime/Graphics.h"

namespace {

// Runs the program to the first pause of the sweep and keeps the screen as it was
// then: the static screen, the first clock panel and one beam step.
platform::raster::Framebuffer FirstSweepStep(platform::LocalTime start) {
  platform::sim::SimMachine& m = platform::sim::Install(start);
  m.Type(0, "1\r");
  platform::raster::Framebuffer seen;
  m.OnPause([&](std::uint64_t) {
    if (SweepAngle == 360 && Fb().At(300, 60) == 9) {
      seen = Fb();
      throw platform::sim::Ended{-2};
    }
  });
  EXPECT_EQ(platform::sim::Run(RunProgram).exitCode, -2);
  return seen;
}

TEST(RadarScreen, DrawsTheHeaderTheDateBoxAndTheScope) {
  const platform::raster::Framebuffer fb = FirstSweepStep(At(1993, 12, 24, 12, 0, 0));
  EXPECT_EQ(ReadText(fb, 1, 1, 60, 15), "                   Alpha J-2952  Authorization Code @617*340");
  EXPECT_EQ(ReadText(fb, 1, 15, 54, 15), "                    North American Radar Defense Array");
  EXPECT_EQ(ReadText(fb, 1, 30, 57, 15), "               Canadian/Alaskan Air Sector Defense Screen");
  EXPECT_EQ(ReadText(fb, 450, 380, 8, 9), "   Date:");
  EXPECT_EQ(ReadText(fb, 450, 400, 10, 9), "12/24/1993");

  // The date box: its four corners and edges in light red, the inside free of red.
  for (auto [x, y] : {std::pair{440, 360}, {550, 360}, {440, 420}, {550, 420}}) EXPECT_EQ(fb.At(x, y), 12);
  EXPECT_EQ(CountColor(fb, 440, 360, 550, 360, 12), 111);
  EXPECT_EQ(CountColor(fb, 440, 360, 440, 420, 12), 61);
  EXPECT_EQ(CountColor(fb, 441, 361, 549, 419, 12), 0);
  EXPECT_EQ(CountColor(fb, 439, 359, 551, 421, 12), 2 * 111 + 2 * 59);

  // The scope: light blue at distance 180 ± 0.5 all round, and no other light blue
  // near it (the beam paints its own pixels black again).
  int ring = 0;
  for (int y = 50; y <= 430; ++y)
    for (int x = 110; x <= 490; ++x) {
      const double d = std::hypot(x - 300, y - 240);
      if (fb.At(x, y) == 9 && d < 200) {
        EXPECT_NEAR(d, 180.0, 0.5) << x << "," << y;
        ++ring;
      }
    }
  EXPECT_GT(ring, 1000);
  for (auto [x, y] : {std::pair{120, 240}, {480, 240}, {300, 60}, {300, 420}}) EXPECT_EQ(fb.At(x, y), 9);
  // Nothing else inside the scope: no target on screen.
  for (int y = 61; y < 420; ++y)
    for (int x = 121; x < 480; ++x)
      if (std::hypot(x - 300, y - 240) < 179.5) {
        ASSERT_EQ(fb.At(x, y), 0) << x << "," << y;
      }
}

TEST(RadarScreen, DateTextHasNoLeadingZeros) {
  EXPECT_EQ(ReadText(FirstSweepStep(At(1994, 1, 5)), 450, 400, 8, 9), "1/5/1994");
  EXPECT_EQ(DateText, "1/5/1994");
  FirstSweepStep(At(1993, 12, 24));
  EXPECT_EQ(DateText, "12/24/1993");
}

TEST(RadarScreen, WithoutADisplayGraphicsFailAfterThePrelude) {
  platform::sim::SimMachine& m = platform::sim::Install(At(1993, 12, 24));
  m.SetDisplayAvailable(false);
  m.Type(0, "1\r");
  const platform::sim::RunResult result = platform::sim::Run(RunProgram);
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(m.Row(10).substr(9, 22), "Connected at 9600 baud");
  EXPECT_EQ(m.Row(12), "BGI Error: Graphics not initialized (use InitGraph)" + std::string(29, ' '));
  EXPECT_EQ(m.CursorRow(), 13);
  EXPECT_EQ(m.Tones().size(), 22u);
}

// Graphics started by hand, with the header drawn as the setup does before the target.
void StartGraphics() {
  platform::sim::Install(At(1993, 12, 24));
  std::int16_t driver = Detect, mode = 0;
  InitGraph(driver, mode, "");
  SetGraphMode(VgaHiMode);
  SetColor(15);
  OutTextXY(1, 1, "                   Alpha J-2952  Authorization Code @617*340");
}

TEST(TargetSprite, HoldsTheLargeObjectAndNineTinyOnes) {
  StartGraphics();
  const platform::raster::Framebuffer before = Fb();
  PrepareTarget();
  EXPECT_TRUE(std::equal(before.Pixels(), before.Pixels() + platform::raster::Width * platform::raster::Height, Fb().Pixels()))
      << "the screen is left as it was found";
  ASSERT_NE(TargetImage, nullptr);
  ASSERT_NE(BlankImage, nullptr);

  platform::raster::Framebuffer probe;
  platform::raster::FilledBar(probe, 0, 0, 60, 60, 7);
  platform::raster::Stamp(probe, 10, 10, TargetImage);
  // The box is 31 × 21 and hides what lay under it.
  EXPECT_EQ(CountColor(probe, 10, 10, 40, 30, 7), 0);
  EXPECT_EQ(probe.At(9, 10), 7);
  EXPECT_EQ(probe.At(41, 30), 7);
  EXPECT_EQ(probe.At(40, 31), 7);
  const std::pair<int, int> tiny[] = {{12, 6}, {12, 8}, {16, 8}, {16, 10}, {20, 10}, {20, 12}, {24, 12}, {24, 14}};
  int whiteOutsideTheLargeObject = 0;
  for (int y = 0; y < 21; ++y)
    for (int x = 0; x < 31; ++x) {
      const std::uint8_t c = probe.At(10 + x, 10 + y);
      const bool nearLargeObject = std::abs(x - 6) <= 1 && std::abs(y - 4) <= 1;
      const bool isTiny = std::find(std::begin(tiny), std::end(tiny), std::pair{x, y}) != std::end(tiny);
      if (x == 27 && y == 15) {
        EXPECT_EQ(c, 12) << "the red head";
      } else if (isTiny) {
        EXPECT_EQ(c, 15) << x << "," << y;
      } else if (!nearLargeObject) {
        EXPECT_EQ(c, 0) << x << "," << y;
      }
      if (c == 15 && !nearLargeObject) ++whiteOutsideTheLargeObject;
    }
  EXPECT_EQ(whiteOutsideTheLargeObject, 8);
  EXPECT_GT(CountColor(probe, 15, 13, 17, 15, 15), 0) << "the large object's ring";
  EXPECT_EQ(probe.At(16, 14), 0) << "the ring's centre stays black";

  // The blank is a black 30 × 30 square.
  platform::raster::FilledBar(probe, 0, 0, 60, 60, 7);
  platform::raster::Stamp(probe, 5, 5, BlankImage);
  EXPECT_EQ(CountColor(probe, 5, 5, 34, 34, 0), 900);
  EXPECT_EQ(CountColor(probe, 0, 0, 60, 60, 0), 900);
}

TEST(TargetSprite, ABlankAndATargetOnePixelOnLeaveNothingOfTheLast) {
  StartGraphics();
  PrepareTarget();
  PutImage(99, 99, TargetImage, CopyPut);
  PutImage(99, 99, BlankImage, CopyPut);
  PutImage(100, 100, TargetImage, CopyPut);
  platform::raster::Framebuffer alone;
  platform::raster::Stamp(alone, 100, 100, TargetImage);
  for (int y = 90; y < 140; ++y)
    for (int x = 90; x < 140; ++x) ASSERT_EQ(Fb().At(x, y), alone.At(x, y)) << x << "," << y;
}

TEST(TargetSprite, MissingMemoryMeansNoTargetAndNoCrash) {
  platform::sim::SimMachine& m = platform::sim::Install(At(1993, 12, 24, 18, 0, 0));
  m.SetMemoryAvailable(false);
  m.Type(0, "1\r");
  m.StopAt(40000);
  const platform::sim::RunResult result = platform::sim::Run(RunProgram);
  EXPECT_TRUE(result.outOfTime);
  EXPECT_EQ(TargetImage, nullptr);
  EXPECT_GT(TrackSpeed, 204);
}

}  // namespace

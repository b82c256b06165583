// The presenter: what a display is given to show. The framebuffer as it is, plus the
// afterglow of the newest flashes (the beam, drawn and at once drawn again in black);
// nothing else that was drawn and wiped between two frames.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

#include "ScreenReader.h"
#include "SimSupport.h"
#include "present/Presenter.h"
#include "program/Program.h"
#include "program/RunState.h"
#include "program/radar/Radar.h"
#include "runtime/Graphics.h"

namespace {

// A display that hands every frame it is shown to the test.
class RecordingDisplay final : public platform::Display {
 public:
  explicit RecordingDisplay(std::function<void(const platform::raster::Framebuffer&)> onFrame)
      : onFrame_(std::move(onFrame)) {}
  void Show(const std::uint8_t* frame, const platform::raster::RowSpans&, const platform::raster::TextLog&) override {
    platform::raster::Framebuffer picture;
    for (int y = 0; y < platform::raster::Height; ++y)
      for (int x = 0; x < platform::raster::Width; ++x) picture.Set(x, y, frame[platform::raster::Framebuffer::Index(x, y)]);
    onFrame_(picture);
  }
  int FramesPerSecond() const override { return 60; }

 private:
  std::function<void(const platform::raster::Framebuffer&)> onFrame_;
};

double Distance(int x, int y) { return std::hypot(x - 300, y - 240); }

// The pixel at `degrees` (counter-clockwise from 3 o'clock) and `distance` from the
// scope's centre.
std::pair<int, int> OnScope(double degrees, double distance) {
  const double a = degrees * std::numbers::pi / 180;
  return {static_cast<int>(std::lround(300 + distance * std::cos(a))),
          static_cast<int>(std::lround(240 - distance * std::sin(a)))};
}

// How many pixels of the colour lie inside the beam's disc.
int InScope(const platform::raster::Framebuffer& fb, std::uint8_t color) {
  int count = 0;
  for (int y = 60; y <= 420; ++y)
    for (int x = 120; x <= 480; ++x)
      if (Distance(x, y) < 179.5 && fb.At(x, y) == color) ++count;
  return count;
}

// The pixels of `degrees` degrees of the beam's disc.
int SectorPixels(double degrees) { return static_cast<int>(std::numbers::pi * 179.5 * 179.5 * degrees / 360); }

// The most a frame may show of the beam: ten steps fill ten degrees and their edges.
const int WidestTrail = SectorPixels(12);

// One step of the sweep: the beam at `angle` in light blue and at once in black.
void Beam(int angle) {
  SetColor(9);
  SetFillStyle(SolidFill, 9);
  PieSlice(300, 240, angle, angle + 1, 179);
  SetColor(0);
  SetFillStyle(SolidFill, 0);
  PieSlice(300, 240, angle, angle + 1, 179);
}

struct Seen {
  int x, y;
  std::uint8_t color;
};

struct PresenterCase {
  const char* name;
  const char* catches;
  std::function<void()> beforeFirst;   // drawn after the target pattern, before the first frame
  std::function<void()> beforeSecond;  // drawn between the first frame and the second
  std::vector<Seen> first, second;     // what each frame shows
};

std::ostream& operator<<(std::ostream& out, const PresenterCase& c) { return out << c.name; }

class Presenter : public testing::TestWithParam<PresenterCase> {};

// Graphics started on a recording display, a black frame shown, the target pattern
// drawn and wiped; then the case draws, and each frame is taken 100 ms after the one
// before.
TEST_P(Presenter, Shows) {
  const PresenterCase& c = GetParam();
  platform::sim::SimMachine& m = platform::sim::Install(At(1994, 1, 5));
  std::vector<platform::raster::Framebuffer> frames;
  m.SetDisplay(std::make_unique<RecordingDisplay>([&](const platform::raster::Framebuffer& f) { frames.push_back(f); }));
  std::int16_t driver = Detect, mode = 0;
  InitGraph(driver, mode, "");
  platform::presenter::PresentIfDue(0);
  ASSERT_EQ(frames.size(), 1u);
  DelayUnit = 1;
  PrepareTarget();
  // What the display shows: the last frame it was given.
  auto check = [&](const std::vector<Seen>& seen, const char* which) {
    for (const Seen& s : seen)
      EXPECT_EQ(frames.back().At(s.x, s.y), s.color) << which << " frame at " << s.x << "," << s.y << ": " << c.catches;
  };
  if (c.beforeFirst) c.beforeFirst();
  platform::presenter::PresentIfDue(100);
  check(c.first, "first");
  if (c.beforeSecond) c.beforeSecond();
  platform::presenter::PresentIfDue(200);
  check(c.second, "second");
}

const auto AtBeam = [](double degrees) { return OnScope(degrees, 120); };
Seen Lit(std::pair<int, int> p, std::uint8_t color) { return {p.first, p.second, color}; }

INSTANTIATE_TEST_SUITE_P(
    Cases, Presenter,
    testing::Values(
        PresenterCase{"TheBeamGlowsInTheNextFrameOnly",
                      "the beam is drawn and wiped between frames: without the afterglow it is never seen, "
                      "and it must not linger",
                      [] { Beam(90); },
                      {},
                      {Lit(AtBeam(90.5), 9)},
                      {Lit(AtBeam(90.5), 0)}},
        PresenterCase{"OnlyTheNewestFlashesGlow",
                      "at pace 0 hundreds of steps fall between frames: all of them glowing is a solid disc",
                      [] {
                        for (int angle = 360; angle > 330; --angle) Beam(angle);
                      },
                      {},
                      {Lit(AtBeam(331.5), 9), Lit(AtBeam(340.5), 9), Lit(AtBeam(341.5), 0), Lit(AtBeam(359.5), 0)},
                      {Lit(AtBeam(331.5), 0)}},
        PresenterCase{"AFlashOfTheFrameBeforeDoesNotGlowAgain",
                      "flashes must be forgotten once shown",
                      [] { Beam(90); },
                      [] { Beam(45); },
                      {Lit(AtBeam(90.5), 9), Lit(AtBeam(45.5), 0)},
                      {Lit(AtBeam(90.5), 0), Lit(AtBeam(45.5), 9)}},
        PresenterCase{"WhatIsDrawnAfterAFlashShowsOverIt",
                      "the framebuffer's own colours come before the glow",
                      [] {
                        Beam(90);
                        const auto [x, y] = AtBeam(90.5);
                        PutPixel(x, y, 15);
                      },
                      {},
                      {Lit(AtBeam(90.5), 15)},
                      {Lit(AtBeam(90.5), 15)}},
        PresenterCase{"TheTargetPatternIsNeverSeen",
                      "the pattern is drawn and wiped before the first frame: it must not glow there",
                      {},
                      {},
                      {{236, 93, 0}, {237, 94, 0}, {242, 96, 0}, {254, 104, 0}, {257, 105, 0}},
                      {{236, 93, 0}, {257, 105, 0}}},
        PresenterCase{"TwoTargetStampsShowOnlyTheLast",
                      "an earlier target position wiped between frames must not show as a ghost",
                      [] {
                        PutImage(259, 119, BlankImage, CopyPut);
                        PutImage(260, 120, TargetImage, CopyPut);
                        PutImage(260, 120, BlankImage, CopyPut);
                        PutImage(261, 121, TargetImage, CopyPut);
                      },
                      {},
                      {{260 + 27, 120 + 15, 0}, {261 + 27, 121 + 15, 12}, {261 + 12, 121 + 6, 15}},
                      {{261 + 27, 121 + 15, 12}}},
        PresenterCase{"ATargetTheBeamWipedShowsTheBeam",
                      "what the black beam wiped must not glow in its own colour",
                      [] {
                        PutImage(300, 120, TargetImage, CopyPut);  // the head at (327, 135)
                        for (int angle = 80; angle > 70; --angle) Beam(angle);
                      },
                      {},
                      {{327, 135, 9}},
                      {{327, 135, 0}}},
        PresenterCase{"NoFlashWithoutTheSameShapeInBlack",
                      "a primitive followed by any black one is not a flash",
                      [] {
                        SetFillStyle(SolidFill, 15);
                        Bar(10, 200, 20, 210);
                        SetFillStyle(SolidFill, 0);
                        Bar(10, 200, 21, 210);
                        SetColor(15);
                        Circle(60, 300, 5);
                        Bar(50, 290, 70, 310);
                      },
                      {},
                      {{15, 205, 0}, {65, 300, 0}},
                      {}},
        PresenterCase{"NoFlashWhenSomethingCameBetween",
                      "only a repeat that follows at once is a flash",
                      [] {
                        SetColor(9);
                        SetFillStyle(SolidFill, 9);
                        PieSlice(300, 240, 90, 91, 179);
                        OutTextXY(500, 10, " ");
                        SetColor(0);
                        SetFillStyle(SolidFill, 0);
                        PieSlice(300, 240, 90, 91, 179);
                      },
                      {},
                      {Lit(AtBeam(90.5), 0)},
                      {}},
        PresenterCase{"OtherFlashesGlowToo",
                      "the rule is the primitive's, not the beam's: a bar and a pixel flash alike",
                      [] {
                        SetFillStyle(SolidFill, 14);
                        Bar(10, 200, 20, 210);
                        SetFillStyle(SolidFill, 0);
                        Bar(10, 200, 20, 210);
                        PutPixel(600, 10, 13);
                        PutPixel(600, 10, 0);
                      },
                      {},
                      {{15, 205, 14}, {600, 10, 13}},
                      {{15, 205, 0}, {600, 10, 0}}}),
    [](const testing::TestParamInfo<PresenterCase>& param) { return std::string(param.param.name); });

// Texts wiped and drawn anew between two frames: the frame shows only the newest.
TEST(Presenter, AMessageWipedAndRedrawnShowsOnlyTheNewOne) {
  platform::sim::SimMachine& m = platform::sim::Install(At(1994, 1, 5));
  platform::raster::Framebuffer shown;
  m.SetDisplay(std::make_unique<RecordingDisplay>([&](const platform::raster::Framebuffer& f) { shown = f; }));
  std::int16_t driver = Detect, mode = 0;
  InitGraph(driver, mode, "");
  platform::presenter::PresentIfDue(0);
  SetColor(12);
  OutTextXY(1, 50, "Acquired unknown object");
  SetFillStyle(SolidFill, 0);
  Bar(1, 40, 190, 90);
  OutTextXY(1, 50, "Target consists of");
  Bar(1, 400, 160, 420);
  SetColor(9);
  OutTextXY(30, 400, "18:00:01");
  Bar(1, 400, 160, 420);
  OutTextXY(30, 400, "18:00:02");
  platform::presenter::PresentIfDue(100);
  EXPECT_EQ(ReadText(shown, 1, 50, 23, 12), "Target consists of     ");
  EXPECT_EQ(ReadText(shown, 30, 400, 8, 9), "18:00:02");
}

// The whole program at a pace, frames taken as the machine gives them: every frame of
// the sweep shows the beam, never more than a short trail of it, and on a day without
// the show nothing of the target inside the scope.
class PresentedSweep : public testing::TestWithParam<int> {};

TEST_P(PresentedSweep, ShowsTheBeamInEveryFrame) {
  const int code = GetParam();
  platform::sim::SimMachine& m = platform::sim::Install(At(1994, 1, 5, 12, 0, 0));
  m.Type(0, std::to_string(code) + "\r");
  int frames = 0;
  m.SetDisplay(std::make_unique<RecordingDisplay>([&](const platform::raster::Framebuffer& f) {
    ++frames;
    EXPECT_EQ(InScope(f, 15), 0) << "frame " << frames;
    EXPECT_EQ(InScope(f, 12), 0) << "frame " << frames;
    if (frames == 1) {
      EXPECT_EQ(InScope(f, 9), 0) << "the first frame comes before the first beam";
      return;
    }
    const int beam = InScope(f, 9);
    EXPECT_GE(beam, SectorPixels(0.7)) << "frame " << frames << ": no beam";
    EXPECT_LE(beam, WidestTrail) << "frame " << frames << ": too wide";
    if (frames == 60) throw platform::sim::Ended{-2};
  }));
  platform::sim::Run(RunProgram);
  EXPECT_EQ(frames, 60);
}

INSTANTIATE_TEST_SUITE_P(Paces, PresentedSweep, testing::Values(1, 2, 50, 23593, -1),
                         [](const testing::TestParamInfo<int>& param) {
                           return param.param < 0 ? "Minus" + std::to_string(-param.param)
                                                  : std::to_string(param.param);
                         });

// Christmas Eve at pace 0, a frame after every 97 steps (the window takes one after
// hundreds): one target at a time, one message at a time, a beam and not a disc.
TEST(PresentedSweep, ChristmasEveAtPaceZeroHasNoGhosts) {
  platform::sim::SimMachine& m = platform::sim::Install(At(2026, 12, 24, 18, 0, 0));
  m.FreezeClock();
  m.Type(0, "0\r");
  const std::vector<std::string> lines = {"                       ", "Acquired unknown object",
                                          "Target consists of     ", "Analysis consistant    ",
                                          "Command directs to     "};
  int frames = 0, withTarget = 0;
  std::vector<bool> messageSeen(lines.size());
  m.SetDisplay(std::make_unique<RecordingDisplay>([&](const platform::raster::Framebuffer& f) {
    ++frames;
    EXPECT_LE(InScope(f, 12), 1) << "frame " << frames << ": more than one target head";
    EXPECT_LE(InScope(f, 15), 12) << "frame " << frames << ": more than one target";
    if (InScope(f, 12) == 1) ++withTarget;
    const std::string line = ReadText(f, 1, 50, 23, 12);
    bool known = false;
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (line == lines[i]) known = messageSeen[i] = true;
    EXPECT_TRUE(known) << "frame " << frames << " message line: " << line;
    if (frames > 1) {
      EXPECT_LE(InScope(f, 9), WidestTrail) << "frame " << frames;
    }
  }));
  std::uint64_t polls = 0, frameMs = 1000;
  m.OnPoll([&](std::uint64_t) {
    if (++polls % 97 == 0) platform::presenter::PresentIfDue(frameMs += 17);
    if (TrackStopped && TrackSpeed > 205) throw platform::sim::Ended{-2};
  });
  platform::sim::Run(RunProgram);
  EXPECT_GT(frames, 100);
  EXPECT_GT(withTarget, 10);
  for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_TRUE(messageSeen[i]) << lines[i];
}

}  // namespace

// When frames are due. A display whose frames keep to the clock gets its rate on
// average, whatever ms the presenter is called at, and a frame that came a whole
// period late starts the count again; the others get a frame at most every whole
// millisecond period after the one before.
class PacedDisplay final : public platform::Display {
 public:
  explicit PacedDisplay(bool onTheClock) : onTheClock_(onTheClock) {}
  void Show(const std::uint8_t*, const platform::raster::RowSpans&, const platform::raster::TextLog&) override {}
  int FramesPerSecond() const override { return 60; }
  bool FramesOnTheClock() const override { return onTheClock_; }

 private:
  bool onTheClock_;
};

TEST(Presenter, FramesAreDueAtTheDisplaysRate) {
  struct Case {
    bool onTheClock;
    std::uint64_t lateAtMs;  // where the presenter is not called for 40 ms
    std::vector<std::uint64_t> firstFrames;
    int framesInASecond;
  };
  const Case cases[] = {
      {true, 0, {0, 16, 33, 50, 66, 83, 100}, 60},
      {false, 0, {0, 16, 32, 48, 64, 80, 96}, 63},
      {true, 50, {0, 16, 33, 50, 90, 106, 123}, 59},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.onTheClock ? "on the clock" : "whole-ms periods");
    platform::presenter::Reset();
    platform::presenter::Attach(std::make_unique<PacedDisplay>(c.onTheClock));
    std::vector<std::uint64_t> frames;
    for (std::uint64_t ms = 0; ms < 1000; ++ms) {
      if (c.lateAtMs > 0 && ms > c.lateAtMs && ms < c.lateAtMs + 40) continue;
      // Something new to show at every ms.
      platform::presenter::Framebuffer().Set(static_cast<int>(ms % 640), 0, static_cast<std::uint8_t>(ms % 15 + 1));
      if (platform::presenter::NextFrameMs() > ms) continue;
      platform::presenter::PresentIfDue(ms);
      frames.push_back(ms);
    }
    EXPECT_EQ(std::vector<std::uint64_t>(frames.begin(), frames.begin() + 7), c.firstFrames);
    EXPECT_EQ(static_cast<int>(frames.size()), c.framesInASecond);
    platform::presenter::Reset();
  }
}

// Frames of random bars, some of them flashes (drawn, then drawn again in black), at
// random places: each frame is the framebuffer with the newest flashes glowing where
// it is black, and the changed spans handed over begin and end at a changed pixel and
// hold every one.
class SpanDisplay final : public platform::Display {
 public:
  void Show(const std::uint8_t* frame, const platform::raster::RowSpans& changed, const platform::raster::TextLog&) override {
    frame_ = frame;
    changed_ = changed;
    ++shown_;
  }
  int FramesPerSecond() const override { return 60; }
  const std::uint8_t* frame_ = nullptr;
  platform::raster::RowSpans changed_;
  int shown_ = 0;
};

TEST(Presenter, ComposesRandomFramesExactly) {
  platform::presenter::Reset();
  auto owned = std::make_unique<SpanDisplay>();
  SpanDisplay& display = *owned;
  platform::presenter::Attach(std::move(owned));
  platform::raster::Framebuffer& fb = platform::presenter::Framebuffer();
  std::vector<std::uint8_t> before(platform::raster::Width * platform::raster::Height, 0);
  std::uint32_t seed = 12345;
  auto random = [&seed](int n) {
    seed = seed * 1103515245U + 12345U;
    return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(n));
  };
  platform::presenter::PresentIfDue(0);
  std::copy(display.frame_, display.frame_ + before.size(), before.begin());
  for (int frame = 1; frame <= 60; ++frame) {
    std::vector<platform::raster::Shape> flashes;
    for (int k = random(14); k > 0; --k) {
      platform::raster::Shape bar{platform::raster::Shape::Kind::Bar};
      bar.x = random(600);
      bar.y = random(440) + 20;
      bar.x2 = bar.x + random(40);
      bar.y2 = bar.y + random(4);
      bar.fill = static_cast<std::uint8_t>(random(3) == 0 ? 0 : random(15) + 1);
      platform::presenter::Drawing(bar);
      platform::raster::Draw(fb, bar);
      if (bar.fill != 0 && random(2) == 0) {
        platform::raster::Shape black = bar;
        black.fill = 0;
        platform::presenter::Drawing(black);
        platform::raster::Draw(fb, black);
        flashes.push_back(bar);
      }
    }
    platform::raster::Framebuffer glow;
    const std::size_t from = flashes.size() > platform::presenter::MaxFlashes ? flashes.size() - platform::presenter::MaxFlashes : 0;
    for (std::size_t i = from; i < flashes.size(); ++i) platform::raster::Draw(glow, flashes[i]);
    const int shownBefore = display.shown_;
    platform::presenter::PresentIfDue(static_cast<std::uint64_t>(frame) * 100);
    bool differs = false;
    for (int y = 0; y < platform::raster::Height; ++y) {
      const int left = display.changed_.Left(y), right = display.changed_.Right(y);
      for (int x = 0; x < platform::raster::Width; ++x) {
        const std::size_t i = platform::raster::Framebuffer::Index(x, y);
        const std::uint8_t want = fb.At(x, y) != 0 ? fb.At(x, y) : glow.At(x, y);
        ASSERT_EQ(platform::presenter::LastFrame()[i], want) << "frame " << frame << " at " << x << "," << y;
        if (want == before[i]) continue;
        differs = true;
        ASSERT_TRUE(display.shown_ > shownBefore && x >= left && x <= right) << "frame " << frame << " at " << x << "," << y;
      }
      if (display.shown_ > shownBefore && left <= right) {
        const std::size_t row = static_cast<std::size_t>(y) * platform::raster::Width;
        EXPECT_NE(platform::presenter::LastFrame()[row + left], before[row + left]) << "frame " << frame << " row " << y;
        EXPECT_NE(platform::presenter::LastFrame()[row + right], before[row + right]) << "frame " << frame << " row " << y;
      }
    }
    if (!differs) {
      EXPECT_EQ(display.shown_, shownBefore);
    }
    std::copy(platform::presenter::LastFrame(), platform::presenter::LastFrame() + before.size(), before.begin());
  }
  platform::presenter::Reset();
}

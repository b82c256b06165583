// The radar update: the clock panel, the gate and the Christmas Eve track, with the
// update called by hand on the simulated machine between pauses.

#include <gtest/gtest.h>

#include <map>

#include "ScreenReader.h"
#include "SimSupport.h"
#include "present/Presenter.h"
#include "program/RunState.h"
#include "program/radar/Radar.h"
#include "runtime/Pause.h"

namespace {

// A machine whose clock starts at `start`, with the radar screen set up at unit 1.
platform::sim::SimMachine& SetUpRadar(platform::LocalTime start) {
  platform::sim::SimMachine& m = platform::sim::Install(start);
  DelayUnit = 1;
  RadarScreenSetup();
  return m;
}

// Where the target's red head shows, as the top-left corner of its box; (-1, -1)
// when no target is on the scope.
std::pair<int, int> TargetOnScreen() {
  for (int y = 61; y < 420; ++y)
    for (int x = 121; x < 480; ++x)
      if (Fb().At(x, y) == 12 && (x - 300) * (x - 300) + (y - 240) * (y - 240) < 179 * 179) return {x - 27, y - 15};
  return {-1, -1};
}

std::string MessageLine(int y) { return ReadText(Fb(), 1, y, 23, 12); }

std::string Trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

TEST(RadarUpdate, TheChristmasEveCourse) {
  platform::sim::SimMachine& m = SetUpRadar(At(1993, 12, 24, 17, 59, 0));
  struct Expected {
    int trackSpeed;
    std::pair<int, int> target;
    const char* message[3];
  };
  const std::map<int, Expected> course = {
      {1, {2, {-1, -1}, {"", "", ""}}},
      {9, {10, {-1, -1}, {"", "", ""}}},
      {10, {11, {241, 91}, {"", "", ""}}},
      {13, {14, {244, 94}, {"Acquired unknown object", "in sector, alerting", "air command"}}},
      {23, {24, {254, 104}, {"Target consists of", "1 large object and", "9 tiny objects"}}},
      {33, {34, {264, 114}, {"Analysis consistant", "with flight plan filed", "by S. Claus id #42a987"}}},
      {43, {44, {274, 124}, {"Command directs to", "continue tracking", "do not intercept"}}},
      {203, {204, {-1, -1}, {"Command directs to", "continue tracking", "do not intercept"}}},
      {204, {205, {-1, -1}, {"Command directs to", "continue tracking", "do not intercept"}}},
  };
  int evening = 0;
  std::size_t tonesBefore = 0;
  while (evening < 204) {
    Delay(120);
    tonesBefore = m.Tones().size();
    const std::uint64_t calledAt = m.VirtualMs();
    // While the warble plays, the message area still shows the message before.
    std::string messageDuringAlert = "none";
    m.OnPause([&](std::uint64_t) {
      if (messageDuringAlert == "none") messageDuringAlert = Trimmed(MessageLine(50));
    });
    const std::string messageBefore = Trimmed(MessageLine(50));
    RadarUpdate();
    m.OnPause(nullptr);
    if (Time.Hour < 18) {
      ASSERT_EQ(TrackSpeed, 1);
      ASSERT_EQ(TargetOnScreen(), std::make_pair(-1, -1));
      continue;
    }
    ++evening;
    ASSERT_EQ(EveningTicks, TrackSpeed);
    const bool alert = evening == 13 || evening == 23 || evening == 33 || evening == 43;
    if (alert) {
      std::vector<platform::sim::Tone> warble;
      for (int i = 0; i < 5; ++i) warble.push_back({calledAt + 100u * i, static_cast<std::uint16_t>(i % 2 ? 1500 : 1000)});
      warble.push_back({calledAt + 500, 0});
      EXPECT_EQ(ToneText({m.Tones().begin() + static_cast<long>(tonesBefore), m.Tones().end()}), ToneText(warble))
          << "evening call " << evening;
      EXPECT_EQ(messageDuringAlert, messageBefore) << "the text comes after the warble";
    } else {
      EXPECT_EQ(m.Tones().size(), tonesBefore) << "evening call " << evening;
    }
    const auto expected = course.find(evening);
    if (expected == course.end()) continue;
    SCOPED_TRACE("evening call " + std::to_string(evening));
    EXPECT_EQ(TrackSpeed, expected->second.trackSpeed);
    EXPECT_EQ(TargetOnScreen(), expected->second.target);
    EXPECT_EQ(Trimmed(MessageLine(50)), expected->second.message[0]);
    EXPECT_EQ(Trimmed(MessageLine(65)), expected->second.message[1]);
    EXPECT_EQ(Trimmed(MessageLine(80)), expected->second.message[2]);
  }
  EXPECT_TRUE(TrackStopped);
}

TEST(RadarUpdate, TheFirstMessageKeepsItsTrailingBlank) {
  platform::sim::SimMachine& m = SetUpRadar(At(1993, 12, 24, 18, 0, 0));
  for (int call = 1; call <= 13; ++call) {
    Delay(120);
    RadarUpdate();
  }
  (void)m;
  EXPECT_EQ(MessageLine(65).substr(0, 20), "in sector, alerting ");
  EXPECT_EQ(CountColor(Fb(), 1 + 19 * 8, 65, 1 + 20 * 8 - 1, 72, 12), 0);
}

TEST(RadarUpdate, TheClockPanel) {
  struct Case {
    int hour, minute, second;
    const char* text;
  } cases[] = {{0, 0, 0, "00:00:00"}, {7, 5, 9, "07:05:09"}, {18, 5, 9, "18:05:09"}, {23, 59, 59, "23:59:59"}};
  for (const Case& c : cases) {
    SetUpRadar(At(1994, 1, 5, c.hour, c.minute, c.second));
    RadarUpdate();
    EXPECT_EQ(TimeText, c.text);
    EXPECT_EQ(ReadText(Fb(), 30, 400, 8, 9), c.text);
    EXPECT_EQ(ReadText(Fb(), 30, 380, 5, 9), "Time:");
    for (auto [x, y] : {std::pair{25, 370}, {120, 370}, {25, 410}, {120, 410}}) EXPECT_EQ(Fb().At(x, y), 12);
  }
}

TEST(RadarUpdate, TheClockWipeClearsTheOldTime) {
  SetUpRadar(At(1994, 1, 5, 8, 8, 8));
  RadarUpdate();
  Delay(1000);
  RadarUpdate();
  EXPECT_EQ(ReadText(Fb(), 30, 400, 8, 9), "08:08:09");
  // The wipe takes the panel's lower edge with it; the next redraw puts it back.
  EXPECT_EQ(CountColor(Fb(), 25, 410, 120, 410, 12), 96);
}

// Calls the update from the start time to the end time, a minute apart (a second
// apart close to the evening's first calls), and reports the highest TrackSpeed and
// whether a target was ever on screen.
struct Course {
  int highestSpeed = 0;
  bool targetSeen = false;
};

Course RunUpdates(platform::sim::SimMachine& m, std::uint64_t untilMs, std::uint16_t stepMs) {
  Course course;
  while (m.VirtualMs() < untilMs) {
    Delay(stepMs);
    RadarUpdate();
    course.highestSpeed = std::max<int>(course.highestSpeed, TrackSpeed);
    if (TargetOnScreen().first >= 0) course.targetSeen = true;
  }
  return course;
}

TEST(RadarUpdate, TheStartDateDecidesNotToday) {
  platform::sim::SimMachine& m = SetUpRadar(At(1993, 12, 23, 17, 0, 0));
  const Course course = RunUpdates(m, 27ull * 3600 * 1000, 60000);  // to 24 December 20:00
  EXPECT_FALSE(course.targetSeen);
  EXPECT_TRUE(TrackStopped);
}

TEST(RadarUpdate, PastMidnightTheTrackPausesAndGoesOnAtSixInTheEvening) {
  platform::sim::SimMachine& m = SetUpRadar(At(1993, 12, 24, 23, 58, 0));
  DelayUnit = 0;  // the warbles take no time: the calls keep to the second
  RunUpdates(m, 119000, 1000);  // 119 evening calls, the last at 23:59:59
  EXPECT_EQ(TrackSpeed, 120);
  EXPECT_EQ(TargetOnScreen(), std::make_pair(350, 200));
  RunUpdates(m, 64900000, 60000);  // 25 December, the last call at 17:59:59
  EXPECT_EQ(Time.Hour, 17);
  EXPECT_EQ(TrackSpeed, 120) << "no evening calls after midnight";
  EXPECT_EQ(TargetOnScreen(), std::make_pair(350, 200));
  Delay(1000);
  RadarUpdate();
  EXPECT_EQ(TimeText, "18:00:00");
  EXPECT_EQ(TrackSpeed, 121);
  EXPECT_EQ(TargetOnScreen(), std::make_pair(351, 201));
}

}  // namespace

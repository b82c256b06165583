// The soak: the whole program, from the prompt, for three days of virtual time at
// pacing unit 1 on the simulated machine, across Christmas Eve and the evenings after.
//
// What the radar update's rules imply over such a run:
// - Every call from 18:00 to midnight adds one to EveningTicks and to TrackSpeed (both
//   1 at setup); no other call changes them. They are 16-bit: an evening has about
//   179,500 calls (21,600 s at six calls a revolution of 722 ms), so both wrap past
//   32767 within its first 70 minutes, several times an evening.
// - The first nine evening calls are the warm-up. From the tenth on, a run not set up
//   on 24 December stops the track for good; a run set up on the 24th moves the target
//   once a call (MessageStep = calls - 8), sounds the warble at the 13th, 23rd, 33rd
//   and 43rd (MessageStep 5, 15, 25, 35), and stops for good at the 203rd (TrackSpeed
//   204). Those 203 calls take about 30 s; calls after midnight do nothing until 18:00.
// So the track runs at most once per run, and only its four warbles sound after the
// dial-up's tones. A wrapped EveningTicks (≤ 10 again) shuts the gate, but by then the
// track has long been over.
//
// Drawing three days of beam (260 million pie slices) would take far too long, so the
// soak draws only around the moments it looks at: its first 40 s, 18:00 to 18:00:40
// every evening, and its last seconds. In between the drawing goes nowhere, its checks
// and settings running on throughout.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <map>
#include <optional>
#include <vector>

#include "ScreenReader.h"
#include "SimSupport.h"
#include "present/Presenter.h"
#include "program/Program.h"
#include "program/RunState.h"
#include "runtime/GraphicsInternal.h"

namespace {

constexpr std::uint64_t Second = 1000;
constexpr std::uint64_t Minute = 60 * Second;
constexpr std::uint64_t Hour = 60 * Minute;
constexpr std::uint64_t Day = 24 * Hour;
constexpr std::uint64_t SoakLength = 3 * Day;
constexpr std::size_t DialUpTones = 22;

std::int64_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  std::int64_t size = 0, resident = 0;
  statm >> size >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}

// The tracking state as sampled at a moment of the run.
struct Tracking {
  std::int16_t eveningTicks, trackSpeed, messageStep;
  bool trackStopped;
  bool operator==(const Tracking&) const = default;
};

void PrintTo(const Tracking& t, std::ostream* os) {
  *os << "{EveningTicks " << t.eveningTicks << ", TrackSpeed " << t.trackSpeed << ", MessageStep "
      << t.messageStep << ", TrackStopped " << t.trackStopped << "}";
}

Tracking Sample() { return {EveningTicks, TrackSpeed, MessageStep, TrackStopped}; }

// What the rules above give after `eveningCalls` evening calls.
Tracking Expected(std::int64_t eveningCalls, bool setUpOnChristmasEve) {
  const auto wrapped = static_cast<std::int16_t>(static_cast<std::uint16_t>((1 + eveningCalls) & 0xFFFF));
  if (!setUpOnChristmasEve) return {wrapped, wrapped, 1, eveningCalls >= 10};
  const auto moves = static_cast<std::int16_t>(std::clamp<std::int64_t>(eveningCalls - 9, 0, 194));
  return {wrapped, wrapped, static_cast<std::int16_t>(1 + moves), eveningCalls >= 203};
}

// The times of the calls, from the pacing alone: the sweep's first update at the first
// step, the next after 60 steps of 2 ms, the revolution's last gap 61 steps (361 steps
// make 722 ms); a warble holds the sweep for its five 100 ms tones.
struct Schedule {
  std::vector<std::uint64_t> warbles;                    // when each warble began
  std::map<std::uint64_t, std::int64_t> eveningCallsBy;  // evening calls before each midnight
  std::int64_t eveningCalls = 0;                         // in the whole run
  std::uint64_t lastCallMs = 0;
};

Schedule Calls(std::uint64_t firstMs, std::uint64_t startOfDayMs, bool setUpOnChristmasEve,
               const std::vector<std::uint64_t>& midnights, std::uint64_t stopMs) {
  Schedule schedule;
  std::int64_t evening = 0;
  std::size_t next = 0;
  std::uint64_t t = firstMs;
  for (std::uint64_t call = 0; t <= stopMs; ++call) {
    while (next < midnights.size() && midnights[next] <= t) schedule.eveningCallsBy[midnights[next++]] = evening;
    schedule.lastCallMs = t;
    if ((startOfDayMs + t) % Day >= 18 * Hour) {
      ++evening;
      if (setUpOnChristmasEve && (evening == 13 || evening == 23 || evening == 33 || evening == 43)) {
        schedule.warbles.push_back(t);
        t += 5 * 100;
      }
    }
    t += call % 6 == 5 ? 122 : 120;
  }
  schedule.eveningCalls = evening;
  return schedule;
}

std::string ClockText(std::uint64_t msOfDay) {
  const auto two = [](std::uint64_t v) { return std::string(v < 10 ? "0" : "") + std::to_string(v); };
  return two(msOfDay / Hour % 24) + ":" + two(msOfDay / Minute % 60) + ":" + two(msOfDay / Second % 60);
}

struct SoakCase {
  const char* name;
  platform::LocalTime start;
  bool setUpOnChristmasEve;
  const char* dateText;
};

void PrintTo(const SoakCase& c, std::ostream* os) { *os << c.name; }

// Every drawing request still checked and its settings kept, nothing drawn.
constexpr platform::graphics::Canvas Nowhere{.shape = [](const platform::raster::Shape&) {},
                                             .text = [](int, int, std::string_view, std::uint8_t) {},
                                             .image = [](int, int, const void*) {}};

class Soak : public testing::TestWithParam<SoakCase> {
 protected:
  void TearDown() override { platform::graphics::DrawOn(platform::graphics::Picture); }
};

TEST_P(Soak, ThreeDaysAtUnitOne) {
  const SoakCase& c = GetParam();
  platform::sim::SimMachine& m = platform::sim::Install(c.start);
  m.Type(0, "1\r");
  m.StopAt(SoakLength);

  const std::uint64_t startOfDayMs = c.start.hour * Hour + c.start.minute * Minute + c.start.second * Second;
  // The tracking state is sampled at every midnight of the run, and at its end.
  std::vector<std::uint64_t> midnights;
  for (std::uint64_t t = Day - startOfDayMs; t < SoakLength; t += Day) midnights.push_back(t);
  // When rasterizing is switched on (true) and off (false): 40 s hold any part of the
  // track's 30 s, a few revolutions show the clock at the end.
  constexpr std::uint64_t Window = 40 * Second;
  std::multimap<std::uint64_t, bool> drawing{{Window, false}, {SoakLength - 3 * Second, true}};
  for (std::uint64_t t = (Day + 18 * Hour - startOfDayMs) % Day; t < SoakLength; t += Day) {
    drawing.emplace(t, true);
    drawing.emplace(t + Window, false);
  }

  std::optional<std::uint64_t> firstSweepMs;
  std::map<std::uint64_t, Tracking> sampled;
  std::size_t nextMidnight = 0;
  std::optional<std::int64_t> residentAfterAnHour;
  int allocationsAfterAnHour = -1;
  m.OnPause([&](std::uint64_t now) {
    if (!firstSweepMs && platform::graphics::Started()) firstSweepMs = now;  // the first step's pause
    while (nextMidnight < midnights.size() && midnights[nextMidnight] <= now)
      sampled[midnights[nextMidnight++]] = Sample();
    while (!drawing.empty() && drawing.begin()->first <= now) {
      platform::graphics::DrawOn(drawing.begin()->second ? platform::graphics::Picture : Nowhere);
      drawing.erase(drawing.begin());
    }
    if (!residentAfterAnHour && now >= Hour) {
      residentAfterAnHour = ResidentBytes();
      allocationsAfterAnHour = m.Allocations();
    }
    if (!firstSweepMs) return;
    // Nothing to do before the next of these.
    std::uint64_t nextEventMs = residentAfterAnHour ? UINT64_MAX : Hour;
    if (nextMidnight < midnights.size()) nextEventMs = std::min(nextEventMs, midnights[nextMidnight]);
    if (!drawing.empty()) nextEventMs = std::min(nextEventMs, drawing.begin()->first);
    m.QuietUntil(nextEventMs);
  });

  const platform::sim::RunResult result = platform::sim::Run(RunProgram);
  m.OnPause(nullptr);
  ASSERT_TRUE(result.outOfTime) << "exit code " << result.exitCode;
  ASSERT_TRUE(firstSweepMs.has_value());

  const Schedule schedule = Calls(*firstSweepMs, startOfDayMs, c.setUpOnChristmasEve, midnights, SoakLength);
  ASSERT_EQ(sampled.size(), midnights.size());
  for (std::uint64_t midnight : midnights) {
    const std::int64_t calls = schedule.eveningCallsBy.at(midnight);
    EXPECT_EQ(sampled[midnight], Expected(calls, c.setUpOnChristmasEve))
        << "midnight after " << midnight / Hour << " h, " << calls << " evening calls";
  }
  EXPECT_EQ(Sample(), Expected(schedule.eveningCalls, c.setUpOnChristmasEve))
      << "at the end, " << schedule.eveningCalls << " evening calls";

  // The dial-up's tones, then nothing but the warbles.
  ASSERT_GE(m.Tones().size(), DialUpTones);
  EXPECT_LT(m.Tones()[DialUpTones - 1].atMs, *firstSweepMs);
  std::vector<platform::sim::Tone> warbles;
  for (std::uint64_t t : schedule.warbles)
    for (std::uint16_t i = 0; i < 6; ++i)
      warbles.push_back({t + 100u * i, static_cast<std::uint16_t>(i == 5 ? 0 : i % 2 ? 1500 : 1000)});
  EXPECT_EQ(ToneText({m.Tones().begin() + DialUpTones, m.Tones().end()}), ToneText(warbles));
  EXPECT_EQ(schedule.warbles.size(), c.setUpOnChristmasEve ? 4u : 0u);

  // Flat memory: the two image buffers, and nothing that grows with the hours.
  EXPECT_EQ(allocationsAfterAnHour, 2);
  EXPECT_EQ(m.Allocations(), 2);
  ASSERT_TRUE(residentAfterAnHour.has_value());
  EXPECT_LE(ResidentBytes() - *residentAfterAnHour, 2 << 20) << "resident memory grew";

  // The picture at the end: the clock at the last call, the setup's date, the last
  // message if the track ran, no target on the scope.
  const platform::raster::Framebuffer& fb = platform::presenter::Framebuffer();
  EXPECT_EQ(ReadText(fb, 30, 400, 8, 9), ClockText(startOfDayMs + schedule.lastCallMs));
  EXPECT_EQ(ReadText(fb, 450, 400, 10, 9), c.dateText);
  if (c.setUpOnChristmasEve) {
    EXPECT_EQ(ReadText(fb, 1, 50, 18, 12), "Command directs to");
    EXPECT_EQ(ReadText(fb, 1, 80, 16, 12), "do not intercept");
  } else {
    EXPECT_EQ(CountColor(fb, 1, 40, 190, 90, 12), 0);
  }
  int redOnTheScope = 0;
  for (int y = 61; y <= 419; ++y)
    for (int x = 121; x <= 479; ++x)
      if ((x - 300) * (x - 300) + (y - 240) * (y - 240) < 178 * 178 && fb.At(x, y) == 12) ++redOnTheScope;
  EXPECT_EQ(redOnTheScope, 0);
}

const SoakCase soakCases[] = {
    // The evenings of the 22nd, 23rd and 24th: no track, the 24th included.
    {"SetUpOnThe22nd", At(2026, 12, 22, 12, 0, 0), false, "12/22/2026"},
    // The track runs on the 24th; the evenings of the 25th and 26th only count.
    {"SetUpOnChristmasEveAt17", At(2026, 12, 24, 17, 0, 0), true, "12/24/2026"},
    // The track starts just before midnight, pauses, and ends on the 25th after 18:00.
    {"SetUpOnChristmasEveJustBeforeMidnight", At(2026, 12, 24, 23, 59, 45), true, "12/24/2026"},
};

INSTANTIATE_TEST_SUITE_P(Cases, Soak, testing::ValuesIn(soakCases),
                         [](const testing::TestParamInfo<SoakCase>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devices/RestingSpeaker.h"

namespace {

using platform::SpeakerDriver;
using platform::audio::RestingSpeaker;

std::vector<std::string> calls;

constexpr SpeakerDriver Recorder{
    "recorder",
    [] { return true; },
    [](std::uint16_t hertz) { calls.push_back("tone " + std::to_string(hertz)); },
    [] { calls.push_back("off"); },
    [] { calls.push_back("suspend"); },
    [] { calls.push_back("resume"); },
    [] { calls.push_back("rest"); },
    [] { calls.push_back("wake"); },
    [] { calls.push_back("close"); },
};

constexpr std::int64_t Ms = 1000;
constexpr std::int64_t Never = INT64_MAX;

struct RestingSpeakerTest : testing::Test {
  void SetUp() override { calls.clear(); }
  RestingSpeaker speaker{Recorder};
};

TEST_F(RestingSpeakerTest, TheDeviceRestsASecondAfterTheSpeakerWentOff) {
  // From start-up no tone has sounded: the device rests at the first look.
  EXPECT_EQ(speaker.Idle(0), Never);
  EXPECT_TRUE(speaker.Resting());

  // A tone wakes it first; while it sounds the device is left alone.
  speaker.Tone(440, 5000 * Ms);
  EXPECT_EQ(speaker.Idle(70000 * Ms), Never);
  // Once off, the next look is due a second later, and rests the device then.
  speaker.Off(70000 * Ms);
  EXPECT_EQ(speaker.Idle(70000 * Ms), 71000 * Ms);
  EXPECT_EQ(speaker.Idle(70999 * Ms), 71000 * Ms);
  EXPECT_EQ(speaker.Idle(71000 * Ms), Never);
  EXPECT_EQ(speaker.Idle(90000 * Ms), Never);
  EXPECT_EQ(calls, (std::vector<std::string>{"rest", "wake", "tone 440", "off", "rest"}));
}

TEST_F(RestingSpeakerTest, GapsInsideARunOfTonesLeaveTheDeviceAwake) {
  speaker.Tone(880, 0);
  speaker.Off(200 * Ms);
  EXPECT_EQ(speaker.Idle(900 * Ms), 1200 * Ms);
  speaker.Tone(660, 900 * Ms);  // a new tone: the wait starts afresh from its end
  speaker.Off(1100 * Ms);
  EXPECT_EQ(speaker.Idle(1500 * Ms), 2100 * Ms);
  EXPECT_EQ(calls, (std::vector<std::string>{"tone 880", "off", "tone 660", "off"}));
}

TEST_F(RestingSpeakerTest, SilenceAtRestLeavesTheDeviceAtRest) {
  speaker.Idle(0);
  speaker.Off(1000 * Ms);  // silent already
  speaker.Tone(0, 1000 * Ms);
  EXPECT_TRUE(speaker.Resting());
  speaker.Tone(523, 2000 * Ms);
  EXPECT_EQ(calls, (std::vector<std::string>{"rest", "wake", "tone 523"}));
}

TEST_F(RestingSpeakerTest, SuspendAtRestAndClosingTwice) {
  speaker.Idle(0);
  speaker.Suspend();
  speaker.Resume();
  speaker.Close();
  speaker.Close();
  speaker.Tone(440, 1000 * Ms);
  EXPECT_EQ(speaker.Idle(3000 * Ms), Never);
  EXPECT_EQ(calls, (std::vector<std::string>{"rest", "suspend", "resume", "close"}));
}

}  // namespace

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/audio/QuietSpeaker.h"

namespace {

using platform::SpeakerDriver;
using platform::audio::QuietSpeaker;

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

// Runs a pause as the machine does: a look, then a sleep to the time the speaker asks
// for (or the pause's end); each look is logged with its time.
void Pause(QuietSpeaker& speaker, std::int64_t startUs, std::int64_t lengthUs) {
  const std::int64_t target = startUs + lengthUs;
  for (std::int64_t now = startUs; now < target;) {
    const std::int64_t until = speaker.Pausing(now, target);
    ASSERT_GT(until, now) << "a look that does not move on";
    calls.push_back("look +" + std::to_string((until - startUs) / Ms));
    now = until;
  }
}

struct QuietSpeakerTest : testing::Test {
  void SetUp() override { calls.clear(); }
  QuietSpeaker speaker{Recorder};
};

TEST_F(QuietSpeakerTest, ALongSilenceRestsTheDeviceAndWakesItBeforeTheEnd) {
  // From start-up: no tone ever sounded, so the device rests at once.
  Pause(speaker, 0, 65000 * Ms);
  EXPECT_EQ(calls, (std::vector<std::string>{"rest", "look +64700", "wake", "look +65000"}));

  // Off after a tone: the tone's end is played out before the device rests.
  calls.clear();
  speaker.Tone(440, 70000 * Ms);
  speaker.Off(70500 * Ms);
  Pause(speaker, 70500 * Ms, 5000 * Ms);
  EXPECT_EQ(calls, (std::vector<std::string>{"tone 440", "off", "look +100", "rest", "look +4700",
                                             "wake", "look +5000"}));
}

TEST_F(QuietSpeakerTest, ShortPausesAndSoundingTonesLeaveTheDeviceAlone) {
  Pause(speaker, 0, 1000 * Ms);  // too short to rest in
  speaker.Tone(880, 2000 * Ms);
  Pause(speaker, 2000 * Ms, 65000 * Ms);  // the tone sounds all through
  speaker.Off(67000 * Ms);
  Pause(speaker, 67000 * Ms, 1100 * Ms);  // after playing out the tone's end, too short
  EXPECT_EQ(calls, (std::vector<std::string>{"look +1000", "tone 880", "look +65000", "off",
                                             "look +1100"}));
}

TEST_F(QuietSpeakerTest, ATonePlayedAtRestWakesTheDeviceFirst) {
  EXPECT_EQ(speaker.Pausing(0, 65000 * Ms), 64700 * Ms);
  ASSERT_TRUE(speaker.Resting());
  speaker.Off(1000 * Ms);  // silent already
  speaker.Tone(0, 1000 * Ms);
  speaker.Tone(523, 2000 * Ms);
  EXPECT_EQ(calls, (std::vector<std::string>{"rest", "wake", "tone 523"}));
}

TEST_F(QuietSpeakerTest, SuspendAtRestAndClosingTwice) {
  speaker.Pausing(0, 65000 * Ms);
  speaker.Suspend();
  speaker.Resume();
  speaker.Close();
  speaker.Close();
  speaker.Tone(440, 1000 * Ms);
  EXPECT_EQ(speaker.Pausing(1000 * Ms, 66000 * Ms), 66000 * Ms);
  EXPECT_EQ(calls, (std::vector<std::string>{"rest", "suspend", "resume", "close"}));
}

}  // namespace

#pragma once
// The speaker as the machine drives it: the driver's calls, plus the rule that lets the
// sound device go idle through a long silent pause. A device that only plays silence
// still wakes every few milliseconds to fill it; through a pause of a minute that is
// most of what the program costs. So a pause with the speaker off lets the device rest
// once the last tone's end has been played, and brings it back early enough before the
// pause ends that the next tone finds it running and starts exactly when it would have.
//
// Pure: no clock of its own; times are monotonic microseconds.

#include <cstdint>

#include "platform/audio/SpeakerDriver.h"

namespace platform::audio {

class QuietSpeaker {
 public:
  // How long after Off the device may rest: the stream plays an event some 20 ms after
  // its call, and the tone's end ramps down after that.
  static constexpr std::int64_t DrainUs = 100000;
  // A pause must have at least this much left for the device to rest in it.
  static constexpr std::int64_t LeastRestUs = 1000000;
  // The device wakes this long before the pause ends: time to open it again and for its
  // stream clock to settle.
  static constexpr std::int64_t WakeLeadUs = 300000;

  explicit QuietSpeaker(const SpeakerDriver& driver) : driver_(driver) {}

  const char* Name() const { return driver_.name; }

  void Tone(std::uint16_t hertz, std::int64_t nowUs);
  void Off(std::int64_t nowUs);

  // Called in a pause ending at `targetUs` before each sleep: lets the device rest or
  // wakes it. Returns when the pause should look again at the latest (targetUs when
  // there is nothing to do before its end).
  std::int64_t Pausing(std::int64_t nowUs, std::int64_t targetUs);

  bool Resting() const { return resting_; }

  // Ctrl+Z stops and continues; program end (called again it does nothing).
  void Suspend() { driver_.suspend(); }
  void Resume() { driver_.resume(); }
  void Close();

 private:
  void Wake();

  const SpeakerDriver& driver_;
  bool sounding_ = false;
  bool resting_ = false;
  bool closed_ = false;
  // When the speaker went off; at start-up it has been off for good.
  std::int64_t offUs_ = INT64_MIN / 2;
};

}  // namespace platform::audio

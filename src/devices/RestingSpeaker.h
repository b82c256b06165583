#pragma once
// The speaker as the machine drives it: the driver's calls, plus the rule that lets the
// sound device rest while the speaker is silent. A device that only plays silence
// still wakes every few milliseconds to fill it; through a silent radar screen or a
// minute-long pause that is much of what the program costs. So once the speaker has
// been off for a second the device rests, and the next tone wakes it first. A driver
// wakes at once (its stream only stood still), so the tone starts when it would have.
//
// Pure: no clock of its own; times are monotonic microseconds.

#include <cstdint>

#include "devices/SpeakerDriver.h"

namespace platform::audio {

class RestingSpeaker {
 public:
  // How long the speaker is off before the device rests: far longer than the stream
  // takes to play a tone's end (some 20 ms after its call, then a ramp down), and
  // long enough that the gaps inside a run of tones leave the device alone.
  static constexpr std::int64_t IdleUs = 1000000;

  explicit RestingSpeaker(const SpeakerDriver& driver) : driver_(driver) {}

  const char* Name() const { return driver_.name; }

  void Tone(std::uint16_t hertz, std::int64_t nowUs);
  void Off(std::int64_t nowUs);

  // Called each time the machine looks after its devices and before each sleep: lets
  // the device rest once the speaker has been off for IdleUs. Returns when to call
  // again at the latest (INT64_MAX: not before the next tone).
  std::int64_t Idle(std::int64_t nowUs);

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

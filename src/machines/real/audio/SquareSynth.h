#pragma once
// The speaker's waveform: a square wave rendered sample by sample from speaker events
// placed at sample positions. Pure: no device, no clock; the audio callback drives it.
//
// The square is band-limited: each edge is a windowed sinc's step spread over the 12
// samples on either side of it, so the harmonics above half the sample rate do not
// fold back as tones of other pitches. Away from its edges it holds its level.
//
// The phase is a wrapping 32-bit accumulator, so the pitch is exact however long the
// stream runs. A new frequency while the tone sounds takes effect on its sample with
// the phase kept (no gap, no click); turning on and off ramps the level linearly over
// a millisecond and a half.

#include <cstddef>
#include <cstdint>
#include <deque>

namespace platform::audio {

class SquareSynth {
 public:
  // A quarter to a third of full scale: the speaker is a beeper, not a fanfare.
  static constexpr std::int16_t Level = 9830;  // 0.3 × 32767

  explicit SquareSynth(int sampleRate);

  int SampleRate() const { return rate_; }
  // Samples a ramp on or off takes.
  int RampSamples() const { return ramp_; }
  // The stream position of the next sample Render writes.
  std::uint64_t Position() const { return position_; }

  // Sets the speaker to `hertz` (0: off) from sample `at` on. Events are taken in the
  // order given; one placed before the next unrendered sample, or before the event
  // given before it, takes effect there instead.
  void Schedule(std::uint64_t at, std::uint16_t hertz);
  // Events given and not yet reached.
  std::size_t Pending() const { return events_.size(); }

  // Writes the next `count` samples.
  void Render(std::int16_t* out, std::size_t count);

 private:
  struct Event {
    std::uint64_t at;
    std::uint16_t hertz;
  };

  void Apply(std::uint16_t hertz);

  int rate_;
  int ramp_;
  std::uint64_t position_ = 0;
  std::deque<Event> events_;

  std::uint32_t phase_ = 0;
  std::uint32_t step_ = 0;  // phase advance per sample
  int gain_ = 0;            // 0 .. ramp_
  int target_ = 0;          // 0 or ramp_
};

}  // namespace platform::audio

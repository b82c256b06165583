#include "platform/audio/SquareSynth.h"

#include <algorithm>

namespace platform::audio {

SquareSynth::SquareSynth(int sampleRate)
    : rate_(sampleRate > 0 ? sampleRate : 48000), ramp_(std::max(1, rate_ * 3 / 2000)) {}

void SquareSynth::Schedule(std::uint64_t at, std::uint16_t hertz) {
  at = std::max(at, position_);
  if (!events_.empty()) at = std::max(at, events_.back().at);
  events_.push_back({at, hertz});
}

void SquareSynth::Apply(std::uint16_t hertz) {
  // A tone at or above half the sample rate cannot be rendered; like one above
  // hearing on the real speaker, it sounds as silence.
  const bool audible = hertz != 0 && 2 * static_cast<int>(hertz) < rate_;
  if (!audible) {
    target_ = 0;
    return;
  }
  // A tone that starts from silence starts at the top of its first cycle; one that
  // changes the pitch of a sounding tone (or of one still fading) keeps the phase.
  if (gain_ == 0) phase_ = 0;
  step_ = static_cast<std::uint32_t>(
      ((static_cast<std::uint64_t>(hertz) << 32) + static_cast<std::uint64_t>(rate_) / 2) /
      static_cast<std::uint64_t>(rate_));
  target_ = ramp_;
}

void SquareSynth::Render(std::int16_t* out, std::size_t count) {
  std::size_t done = 0;
  while (done < count) {
    while (!events_.empty() && events_.front().at <= position_) {
      Apply(events_.front().hertz);
      events_.pop_front();
    }
    // Render up to the next event in one run.
    std::size_t run = count - done;
    if (!events_.empty()) {
      run = static_cast<std::size_t>(std::min<std::uint64_t>(run, events_.front().at - position_));
    }
    for (std::size_t i = 0; i < run; ++i) {
      if (gain_ < target_) {
        ++gain_;
      } else if (gain_ > target_) {
        --gain_;
      }
      std::int16_t sample = 0;
      if (gain_ != 0) {
        const int level = gain_ == ramp_ ? Level : Level * gain_ / ramp_;
        sample = static_cast<std::int16_t>(phase_ < 0x80000000u ? level : -level);
        phase_ += step_;
      }
      out[done + i] = sample;
    }
    done += run;
    position_ += run;
  }
}

}  // namespace platform::audio

#include "machines/real/audio/SquareSynth.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace platform::audio {
namespace {

constexpr double PhaseUnit = 4294967296.0;  // 2^32: one whole cycle of the accumulator

// An edge of the band-limited square: a unit jump as a windowed sinc's integral,
// spread over the HalfWidth samples on either side of it. The sinc passes what lies
// below Cutoff (of the sample rate); its window (Blackman) makes it stop, 58 dB down,
// before half the sample rate.
constexpr int HalfWidth = 12;
constexpr double Cutoff = 0.42;
constexpr int Steps = 256;  // table entries a sample

// The step's difference from the jump, sampled every 1/Steps of a sample from
// -HalfWidth to +HalfWidth (and one more, for the interpolation).
const std::vector<double>& ResidualTable() {
  static const std::vector<double> table = [] {
    constexpr double pi = std::numbers::pi;
    constexpr int Size = 2 * HalfWidth * Steps + 1;
    constexpr int Jump = HalfWidth * Steps;
    std::vector<double> kernel(Size);
    double sum = 0;
    for (int i = 0; i < Size; ++i) {
      const double x = static_cast<double>(i - Jump) / Steps;
      const double sinc = i == Jump ? 1.0 : std::sin(2 * pi * Cutoff * x) / (2 * pi * Cutoff * x);
      const double window = 0.42 + 0.5 * std::cos(pi * x / HalfWidth) + 0.08 * std::cos(2 * pi * x / HalfWidth);
      kernel[i] = sinc * window;
      sum += kernel[i];
    }
    // The step is the kernel's running integral, scaled to rise from 0 to 1.
    std::vector<double> residual(Size + 1, 0.0);
    double integral = 0;
    for (int i = 0; i < Size; ++i) {
      const double step = integral + kernel[i] / sum / 2;  // up to the middle of entry i
      integral += kernel[i] / sum;
      residual[i] = step - (i >= Jump ? 1.0 : 0.0);
    }
    return residual;
  }();
  return table;
}

// For a sample `x` samples after a unit jump (negative: before it).
double StepResidual(double x) {
  if (x <= -HalfWidth || x >= HalfWidth) return 0;
  const double at = (x + HalfWidth) * Steps;
  const auto i = static_cast<std::size_t>(at);
  const double f = at - static_cast<double>(i);
  const std::vector<double>& table = ResidualTable();
  return table[i] + (table[i + 1] - table[i]) * f;
}

// The residuals of all the edges at phase `edge` (cycles) near a sample at phase `t`,
// `dt` the phase advance a sample.
double EdgeResiduals(double t, double edge, double dt) {
  double since = t - edge;
  if (since < 0) since += 1;
  const double period = 1 / dt;  // samples
  double sum = 0;
  for (double x = since * period; x < HalfWidth; x += period) sum += StepResidual(x);
  for (double x = (since - 1) * period; x > -HalfWidth; x -= period) sum += StepResidual(x);
  return sum;
}

}  // namespace

SquareSynth::SquareSynth(int sampleRate)
    : rate_(sampleRate > 0 ? sampleRate : 48000), ramp_(std::max(1, rate_ * 3 / 2000)) {
  ResidualTable();  // made here, on the program's thread, not in the audio callback
}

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
        // The square's two edges a cycle, each band-limited: high in the first half.
        const double t = phase_ / PhaseUnit, dt = step_ / PhaseUnit;
        const double wave = (phase_ < 0x80000000u ? 1.0 : -1.0) + 2 * EdgeResiduals(t, 0.0, dt) -
                            2 * EdgeResiduals(t, 0.5, dt);
        const double level = gain_ == ramp_ ? Level : static_cast<double>(Level) * gain_ / ramp_;
        sample = static_cast<std::int16_t>(std::lround(level * wave));
        phase_ += step_;
      }
      out[done + i] = sample;
    }
    done += run;
    position_ += run;
  }
}

}  // namespace platform::audio

// The speaker's waveform (SquareSynth) and the placing of speaker events in the audio
// stream (StreamClock), without a sound card.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <complex>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <random>
#include <vector>

#include "machines/real/audio/SquareSynth.h"
#include "machines/real/audio/StreamClock.h"

using platform::audio::SquareSynth;
using platform::audio::StreamClock;

namespace {

constexpr int Rate = 48000;

// Renders `count` samples in uneven chunks, so that no fact holds only at a chunk edge.
std::vector<std::int16_t> RenderSamples(SquareSynth& synth, std::size_t count) {
  std::vector<std::int16_t> out(count);
  constexpr std::size_t Chunks[] = {240, 7, 1, 512, 113};
  std::size_t done = 0;
  for (std::size_t i = 0; done < count; ++i) {
    const std::size_t n = std::min(Chunks[i % std::size(Chunks)], count - done);
    synth.Render(out.data() + done, n);
    done += n;
  }
  return out;
}

// The first and last sample at or above half the full level: the tone's edges as a
// level meter sees them. The ringing of the square's band-limited edges (up to a
// fifth over the level) moves the reading by up to MeterSlack samples.
std::pair<long, long> HalfLevelSpan(const std::vector<std::int16_t>& samples) {
  long first = -1;
  long last = -1;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    if (std::abs(samples[i]) * 2 >= SquareSynth::Level) {
      if (first < 0) first = static_cast<long>(i);
      last = static_cast<long>(i);
    }
  }
  return {first, last};
}

// Whether sample n lies within `margin` samples of an edge of a square of `hertz` that
// rose at sample `start`: the band-limited edges ripple there.
bool NearEdge(std::int64_t n, std::int64_t start, std::int64_t hertz, double margin) {
  const double halfCycles = 2.0 * static_cast<double>(hertz * (n - start)) / Rate;
  const double samplesAHalfCycle = Rate / (2.0 * static_cast<double>(hertz));
  return std::abs(halfCycles - std::round(halfCycles)) * samplesAHalfCycle < margin;
}

// Band-limited edges ring for a few samples on either side; further off, the square
// holds its level.
constexpr double Ringing = 20;

constexpr long MeterSlack = 8;  // a sixth of a millisecond

}  // namespace

TEST(SquareSynth, ToneStartsAndStopsOnItsSamples) {
  struct Case {
    std::uint64_t on, off;
  };
  for (const Case c : {Case{0, 2400}, Case{1000, 3400}, Case{239, 241}, Case{4801, 9999}}) {
    SCOPED_TRACE(testing::Message() << "on " << c.on << " off " << c.off);
    SquareSynth synth(Rate);
    synth.Schedule(c.on, 1500);
    synth.Schedule(c.off, 0);
    const std::vector<std::int16_t> samples = RenderSamples(synth, 12000);
    for (std::uint64_t i = 0; i < c.on; ++i)
      ASSERT_EQ(samples[i], 0) << "before the tone, sample " << i;
    // The tone's first edge is centred on its first sample: it rises from there.
    EXPECT_GT(samples[c.on + 1], 0);
    const std::uint64_t silentFrom = c.off + static_cast<std::uint64_t>(synth.RampSamples());
    for (std::uint64_t i = silentFrom; i < samples.size(); ++i)
      ASSERT_EQ(samples[i], 0) << "after the tone, sample " << i;
    if (c.off - c.on > static_cast<std::uint64_t>(synth.RampSamples())) {
      const auto [first, last] = HalfLevelSpan(samples);
      EXPECT_NEAR(last - first + 1, static_cast<long>(c.off - c.on), 2 * MeterSlack);
    }
  }
}

TEST(SquareSynth, LevelAndRampsAgainstClicks) {
  SquareSynth synth(Rate);
  const int ramp = synth.RampSamples();
  EXPECT_GE(ramp, Rate / 1000);  // 1 to 2 ms
  EXPECT_LE(ramp, Rate / 500);
  EXPECT_GE(SquareSynth::Level, 32767 / 4);
  EXPECT_LE(SquareSynth::Level, 32767 / 3);

  // 100 Hz: half a cycle (240 samples) holds a whole ramp.
  synth.Schedule(100, 100);
  synth.Schedule(4000, 0);
  const std::vector<std::int16_t> samples = RenderSamples(synth, 6000);
  // The level rises by equal steps from the tone's first sample, falls the same way
  // from its last, and holds full between.
  for (int k = 0; k < ramp; ++k) {
    if (!NearEdge(100 + k, 100, 100, Ringing)) {
      const double expected = SquareSynth::Level * (k + 1.0) / ramp;
      EXPECT_NEAR(std::abs(samples[100 + k]), expected, 1.0) << "on ramp, step " << k;
    }
    ASSERT_FALSE(NearEdge(4000 + k, 100, 100, Ringing));
    const double falling = SquareSynth::Level * (ramp - 1.0 - k) / ramp;
    EXPECT_NEAR(std::abs(samples[4000 + k]), falling, 1.0) << "off ramp, step " << k;
  }
  int held = 0;
  for (int i = 100 + ramp; i < 4000; ++i) {
    if (NearEdge(i, 100, 100, Ringing)) continue;
    ASSERT_EQ(std::abs(samples[i]), SquareSynth::Level) << i;
    ++held;
  }
  EXPECT_GT(held, 3000);
}

TEST(SquareSynth, PitchChangeIsGaplessAndKeepsThePhase) {
  // 1000 Hz, then 1500 Hz from a sample in the middle of a half cycle.
  constexpr std::int64_t Change = 1210;
  constexpr std::int64_t F1 = 1000, F2 = 1500;
  SquareSynth synth(Rate);
  synth.Schedule(0, F1);
  synth.Schedule(Change, F2);
  const std::vector<std::int16_t> samples = RenderSamples(synth, 4800);
  int compared = 0;
  for (std::int64_t n = synth.RampSamples(); n < 4800; ++n) {
    // The sign follows one continuous phase: cycles = (F1·min(n, c) + F2·max(0, n - c)) / Rate;
    // high in the first half of each cycle. Samples within a sample of an edge are left
    // out: the band-limited edge passes zero there.
    const std::int64_t halfCycles2 =
        2 * (F1 * std::min(n, Change) + F2 * std::max<std::int64_t>(0, n - Change));
    const std::int64_t into = halfCycles2 % Rate;
    const std::int64_t perSample = 2 * (n < Change ? F1 : F2);
    if (into < perSample || into > Rate - perSample) continue;
    const bool high = (halfCycles2 / Rate) % 2 == 0;
    ASSERT_EQ(samples[n] > 0, high) << n;
    // Near full level: no gap and no ramp at the change (the edges ring a little).
    ASSERT_GT(std::abs(samples[n]), SquareSynth::Level * 3 / 4) << n;
    ++compared;
  }
  EXPECT_GT(compared, 4000);
}

TEST(SquareSynth, LongRunsKeepTheirPitch) {
  // Ten minutes of 1000 Hz: at 48 kHz a half cycle is 24 samples, and after 28.8
  // million samples the edges still fall on multiples of 24 (a float phase or a
  // growing counter would have wandered or overflowed by now).
  constexpr std::size_t Chunk = 4800;
  constexpr std::size_t Total = static_cast<std::size_t>(Rate) * 600;
  SquareSynth synth(Rate);
  synth.Schedule(0, 1000);
  std::vector<std::int16_t> buffer(Chunk);
  bool wasHigh = true;  // the tone starts at the top of its cycle
  std::uint64_t edges = 0;
  std::uint64_t misplaced = 0;
  for (std::size_t done = 0; done < Total; done += Chunk) {
    synth.Render(buffer.data(), Chunk);
    for (std::size_t i = 0; i < Chunk; ++i) {
      const std::uint64_t n = done + i;
      const bool high = buffer[i] >= 0;
      if (high != wasHigh) {
        ++edges;
        const std::uint64_t off = n % 24;
        if (off != 0 && off != 1 && off != 23) ++misplaced;
      }
      wasHigh = high;
    }
  }
  EXPECT_EQ(misplaced, 0u);
  EXPECT_NEAR(static_cast<double>(edges), 2.0 * 1000 * 600, 2);
}

TEST(SquareSynth, LateEventsTakeEffectAtOnceAndInOrder) {
  SquareSynth synth(Rate);
  RenderSamples(synth, 1000);
  synth.Schedule(10, 800);  // already past: sounds from sample 1000
  synth.Schedule(2000, 0);
  synth.Schedule(1500, 1200);  // before the event given before it: takes effect with it
  const std::vector<std::int16_t> samples = RenderSamples(synth, 3000);
  EXPECT_GT(samples[1], 0);
  const auto [first, last] = HalfLevelSpan(samples);
  EXPECT_NEAR(first, synth.RampSamples() / 2, MeterSlack);
  // Off and 1200 Hz both at 2000, in the order given: the tone goes on at 1200 Hz.
  EXPECT_EQ(last, 2999);
}

TEST(SquareSynth, TonesTooHighToRenderAreSilent) {
  SquareSynth synth(Rate);
  synth.Schedule(0, Rate / 2);
  synth.Schedule(1000, 40000);
  for (const std::int16_t s : RenderSamples(synth, 2000)) ASSERT_EQ(s, 0);
}

// The power spectrum of `samples` (a power of two of them) under a Blackman-Harris
// window, whose leakage lies more than 90 dB down: bin k is k · Rate / size hertz.
std::vector<double> PowerSpectrum(const std::vector<std::int16_t>& samples) {
  const std::size_t n = samples.size();
  std::vector<std::complex<double>> x(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double a = 2 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n - 1);
    const double w = 0.35875 - 0.48829 * std::cos(a) + 0.14128 * std::cos(2 * a) - 0.01168 * std::cos(3 * a);
    x[i] = samples[i] * w;
  }
  for (std::size_t i = 1, j = 0; i < n; ++i) {  // bit-reversed order
    std::size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(x[i], x[j]);
  }
  for (std::size_t len = 2; len <= n; len <<= 1) {
    const std::complex<double> turn = std::polar(1.0, -2 * std::numbers::pi / static_cast<double>(len));
    for (std::size_t i = 0; i < n; i += len) {
      std::complex<double> w = 1;
      for (std::size_t k = 0; k < len / 2; ++k, w *= turn) {
        const std::complex<double> u = x[i + k], v = x[i + k + len / 2] * w;
        x[i + k] = u + v;
        x[i + k + len / 2] = u - v;
      }
    }
  }
  std::vector<double> power(n / 2);
  for (std::size_t k = 0; k < n / 2; ++k) power[k] = std::norm(x[k]);
  return power;
}

class SquareSpectrum : public testing::TestWithParam<int> {};

// A square wave has its energy in its harmonics alone. Where a harmonic lies above
// half the sample rate, a naive square folds it back as a tone at some other, mostly
// inharmonic pitch: for pitches that do not divide 48 kHz these add up to about 15 dB
// below the tone. Band-limited, all that lies off the harmonics is 40 dB below it; the
// pitch is the one asked for, within 0.1 %, and the level that of the square.
TEST_P(SquareSpectrum, EnergyOffTheHarmonicsIsFortyDecibelsDown) {
  const int hertz = GetParam();
  constexpr std::size_t Size = 1 << 16;
  SquareSynth synth(Rate);
  synth.Schedule(0, static_cast<std::uint16_t>(hertz));
  RenderSamples(synth, 4800);  // past the ramp
  const std::vector<std::int16_t> samples = RenderSamples(synth, Size);
  const std::vector<double> power = PowerSpectrum(samples);
  const double binHertz = static_cast<double>(Rate) / Size;
  constexpr double Width = 8;  // bins either side of a harmonic: the window's main lobe and more
  double on = 0, off = 0;
  for (std::size_t k = 0; k < power.size(); ++k) {
    const double f = static_cast<double>(k) * binHertz;
    const double harmonic = std::round(f / hertz) * hertz;
    const bool near = harmonic > 0 && std::abs(f - harmonic) <= Width * binHertz;
    (near ? on : off) += power[k];
  }
  EXPECT_GE(10 * std::log10(on / off), 40.0) << hertz << " Hz";

  const auto peak = static_cast<double>(std::max_element(power.begin(), power.end()) - power.begin());
  EXPECT_NEAR(peak * binHertz, hertz, hertz * 0.001);
  // A square's power is its level squared; the harmonics past the band that are left
  // out of it hold about 3 % of that.
  double sum = 0;
  for (const std::int16_t s : samples) sum += static_cast<double>(s) * s;
  EXPECT_NEAR(std::sqrt(sum / Size), SquareSynth::Level, SquareSynth::Level * 0.03);
}

INSTANTIATE_TEST_SUITE_P(Pitches, SquareSpectrum, testing::Values(1450, 1660, 1500),
                         [](const testing::TestParamInfo<int>& pitch) { return std::to_string(pitch.param) + "Hz"; });

// ---------------------------------------------------------------------------------
// StreamClock: a simulated device asks for samples at times that jitter, bunch up or
// drift; events called at known wall times must keep their distances in the stream
// as the device plays it, and must never land on a sample already rendered.

namespace {

constexpr std::size_t Period = 240;  // samples a callback

std::int64_t Ns(double seconds) { return static_cast<std::int64_t>(std::llround(seconds * 1e9)); }

struct Device {
  const char* name;
  double rate;                                // samples a second, as the device really plays
  std::function<double(std::size_t)> callAt;  // when callback k runs, seconds
};

struct Placed {
  std::vector<std::uint64_t> positions;
  bool late = false;
};

// Runs the callbacks; each takes the events called since the previous one, as the
// speaker's callback does.
Placed Place(const Device& device, const std::vector<double>& events, double until) {
  StreamClock clock(Rate);
  Placed placed;
  std::size_t next = 0;
  for (std::size_t k = 0;; ++k) {
    const double now = device.callAt(k);
    if (now > until) break;
    const std::uint64_t position = k * Period;
    clock.Tick(position, Period, Ns(now));
    for (; next < events.size() && events[next] <= now; ++next) {
      const std::uint64_t at = clock.PositionOf(Ns(events[next]));
      if (at < position) placed.late = true;
      placed.positions.push_back(at);
    }
  }
  return placed;
}

// Tones and gaps of 25 to 60 ms from the fourth second on.
std::vector<double> Program() {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> length(0.025, 0.060);
  std::vector<double> events;
  for (double t = 3.0; t < 9.0; t += length(random)) events.push_back(t);
  return events;
}

}  // namespace

TEST(StreamClock, EventsKeepTheirDistancesInTheStream) {
  std::mt19937 random(1);
  std::uniform_real_distribution<double> late(0.0, 0.0015);
  std::vector<double> jitter(4000);
  for (double& j : jitter) j = late(random);
  const double period = static_cast<double>(Period) / Rate;
  const Device devices[] = {
      {"steady", Rate, [&](std::size_t k) { return 0.2 + k * period; }},
      {"jittery", Rate,
       [&](std::size_t k) { return 0.2 + k * period + jitter[k % jitter.size()]; }},
      {"in bursts of four", Rate,
       [&](std::size_t k) {
         return 0.2 + (k / 4 * 4 + 3) * period + jitter[k % jitter.size()] / 3;
       }},
      {"0.5 % fast", Rate * 1.005, [&](std::size_t k) { return 0.2 + k * period / 1.005; }},
      {"5 % slow, jittery", Rate * 0.95,
       [&](std::size_t k) { return 0.2 + k * period / 0.95 + jitter[k % jitter.size()]; }},
  };
  const std::vector<double> events = Program();
  for (const Device& device : devices) {
    SCOPED_TRACE(device.name);
    const Placed placed = Place(device, events, 9.5);
    ASSERT_EQ(placed.positions.size(), events.size());
    EXPECT_FALSE(placed.late);
    double worst = 0;
    for (std::size_t i = 1; i < events.size(); ++i) {
      const double inStream =
          static_cast<double>(placed.positions[i] - placed.positions[i - 1]) / device.rate;
      worst = std::max(worst, std::abs(inStream - (events[i] - events[i - 1])));
    }
    EXPECT_LT(worst, 0.0005) << "seconds off, the worst length";
  }
}

TEST(StreamClock, ATonePlaysSoonAfterItsCall) {
  const double period = static_cast<double>(Period) / Rate;
  const Device steady{"steady", Rate, [&](std::size_t k) { return 0.2 + k * period; }};
  const std::vector<double> events = Program();
  const Placed placed = Place(steady, events, 9.5);
  ASSERT_EQ(placed.positions.size(), events.size());
  for (std::size_t i = 0; i < events.size(); ++i) {
    // Sample p of this device is rendered at 0.2 s + p / Rate: the event's delay.
    const double delay = 0.2 + static_cast<double>(placed.positions[i]) / Rate - events[i];
    EXPECT_GT(delay, 0.0);
    EXPECT_LT(delay, 0.015);
  }
}

TEST(StreamClock, ResumingAfterAPauseAnchorsAfresh) {
  // The device stops calling for 80 ms (paused) while the stream stands still; an
  // event called just after it resumes plays at once, not 80 ms late.
  const double period = static_cast<double>(Period) / Rate;
  StreamClock clock(Rate);
  std::size_t k = 0;
  for (; k < 600; ++k) clock.Tick(k * Period, Period, Ns(0.2 + k * period));
  const double resumed = 0.2 + k * period + 0.080;
  clock.Restart();
  clock.Tick(k * Period, Period, Ns(resumed));
  const std::uint64_t at = clock.PositionOf(Ns(resumed + 0.001));
  EXPECT_GE(at, k * Period);
  EXPECT_LE(at, k * Period + clock.Latency() + Rate / 1000 + 1);
}

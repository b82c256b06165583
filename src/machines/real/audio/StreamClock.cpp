#include "machines/real/audio/StreamClock.h"

#include <algorithm>
#include <cmath>

namespace platform::audio {
namespace {

// The loop locks fast while it settles, then follows the device slowly.
constexpr double SettleSeconds = 1.0;
constexpr double SettlingBandwidthHz = 1.0;
constexpr double BandwidthHz = 0.25;
// A callback this far from where the loop expects it means the stream stalled or
// jumped (a suspended process, a restarted device): anchor afresh.
constexpr double JumpSeconds = 0.15;
// Callbacks early by more than this are not waited for: their events come late.
constexpr double MostEarliness = 0.05;
// Headroom of an event over the callback that renders it, on top of the earliness
// seen so far.
constexpr double MinEarliness = 0.002;
constexpr double SafetySeconds = 0.001;
// The device's sample clock is trusted to be within this of its nominal rate.
constexpr double RateTolerance = 0.1;

constexpr double Pi = 3.14159265358979323846;

}  // namespace

StreamClock::StreamClock(int sampleRate)
    : rate_(sampleRate > 0 ? sampleRate : 48000), earliest_(MinEarliness) {}

void StreamClock::Tick(std::uint64_t position, std::size_t count, std::int64_t nowNs) {
  if (!hasOrigin_) {
    hasOrigin_ = true;
    originNs_ = nowNs;
  }
  longestCount_ = std::max(longestCount_, count);
  const double now = Seconds(nowNs);
  const double nominal = 1.0 / rate_;
  if (!running_ || position <= position_) {
    running_ = true;
    anchorStart_ = now;
    position_ = position;
    time_ = now;
    if (perSample_ == 0) perSample_ = nominal;
    return;
  }
  const double samples = static_cast<double>(position - position_);
  const double expected = time_ + samples * perSample_;
  const double error = now - expected;
  if (std::abs(error) > JumpSeconds) {
    anchorStart_ = now;
    position_ = position;
    time_ = now;
    return;
  }
  // A second-order delay-locked loop: the smoothed time follows the callbacks, the
  // period follows the device's real sample rate.
  const bool settled = now - anchorStart_ >= SettleSeconds;
  const double omega =
      2 * Pi * (settled ? BandwidthHz : SettlingBandwidthHz) * samples * perSample_;
  time_ = expected + std::sqrt(2.0) * omega * error;
  position_ = position;
  perSample_ += omega * omega * error / samples;
  perSample_ = std::clamp(perSample_, nominal * (1 - RateTolerance), nominal * (1 + RateTolerance));
  if (settled) earliest_ = std::clamp(time_ - now, earliest_, MostEarliness);
}

std::uint64_t StreamClock::PositionOf(std::int64_t atNs) const {
  const double offset = (Seconds(atNs) - time_) / perSample_;
  const double at = static_cast<double>(position_) + offset + static_cast<double>(Latency());
  return at <= 0 ? 0 : static_cast<std::uint64_t>(std::llround(at));
}

std::uint64_t StreamClock::Latency() const {
  return longestCount_ + static_cast<std::uint64_t>(std::ceil((earliest_ + SafetySeconds) * rate_));
}

}  // namespace platform::audio

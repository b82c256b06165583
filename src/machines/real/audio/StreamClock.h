#pragma once
// Where in the audio stream a moment of wall time falls. The audio callback ticks the
// clock each time it starts rendering; the clock smooths the callbacks' arrival times
// with a delay-locked loop (the callbacks come late, early or in bursts, and the
// device's sample clock runs a little fast or slow against the monotonic clock), so
// that two events keep in the stream the distance they had in wall time.
//
// An event is placed `Latency()` samples after the moment it was called: far enough
// ahead that it always lands on a sample not yet rendered. Pure: no device, no clock
// of its own; times are monotonic nanoseconds.

#include <cstddef>
#include <cstdint>

namespace platform::audio {

class StreamClock {
 public:
  explicit StreamClock(int sampleRate);

  // Called by the audio callback before it renders `count` samples starting at
  // stream position `position`, at monotonic time `nowNs`.
  void Tick(std::uint64_t position, std::size_t count, std::int64_t nowNs);

  // Forgets where the stream was: the next Tick anchors afresh. Called when the
  // device resumes after a pause (the stream did not advance while wall time did).
  void Restart() { running_ = false; }
  bool Running() const { return running_; }

  // The stream position for an event called at `atNs`; Tick must have run.
  std::uint64_t PositionOf(std::int64_t atNs) const;

  // Samples from an event's call to its place in the stream.
  std::uint64_t Latency() const;

 private:
  double Seconds(std::int64_t ns) const { return static_cast<double>(ns - originNs_) * 1e-9; }

  double rate_;
  bool running_ = false;
  bool hasOrigin_ = false;
  std::int64_t originNs_ = 0;
  double anchorStart_ = 0;        // when the clock last anchored, seconds
  std::uint64_t position_ = 0;    // stream position at the last tick
  double time_ = 0;               // smoothed wall time of that position, seconds
  double perSample_ = 0;          // smoothed seconds per sample
  std::size_t longestCount_ = 0;  // the most samples one callback rendered
  double earliest_;               // how early a callback came against the smoothed time
};

}  // namespace platform::audio

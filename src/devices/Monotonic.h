#pragma once
// The monotonic clock the real machine's devices time themselves by.

#include <chrono>
#include <cstdint>

namespace platform {

inline std::int64_t MonotonicNs() {
  using namespace std::chrono;
  return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

inline std::int64_t MonotonicUs() { return MonotonicNs() / 1000; }

}  // namespace platform

#include "devices/PauseLoop.h"

namespace platform {

void PauseLoop::Pause(std::uint16_t milliseconds) {
  const std::int64_t now = host_.WallUs();
  SleepUntil(clock_.Begin(std::int64_t{milliseconds} * 1000, now), true, now);
}

void PauseLoop::CatchUp() {
  const std::int64_t wall = host_.WallUs();
  if (clock_.AheadUs(wall) > 0) SleepUntil(clock_.ProgramUs(wall), false, wall);
}

void PauseLoop::SleepUntil(std::int64_t target, bool mayRunAhead, std::int64_t now) {
  for (;; now = host_.WallUs()) {
    host_.Look(now);
    if (now >= target) {
      clock_.Woke(target, now);
      return;
    }
    if (mayRunAhead && clock_.RunAhead(target, host_.FrameDueUs())) return;
    host_.Sleep(target, now);
  }
}

}  // namespace platform

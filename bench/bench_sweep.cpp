// Sweep steps per second at pacing unit 0 on the simulated machine: the drawing alone.
// Prints the figure; asserts nothing.

#include <chrono>
#include <cstdio>

#include "machines/sim/SimMachine.h"
#include "present/Presenter.h"
#include "program/Program.h"
#include "program/RunState.h"

// The simulated machine by its short name, which also finds it in the builds before it
// was put under platform (bench/run.sh --against builds older trees with this file).
using namespace platform;

int main() {
  constexpr long Steps = 200000;
  sim::SimMachine& m = sim::Install({2026, 12, 24, 4, 18, 0, 0, 0});
  m.Type(0, "0\r");
  long steps = 0;
  std::chrono::steady_clock::time_point start;
  m.OnPoll([&](std::uint64_t) {
    // Each step of the sweep polls the keyboard once.
    if (steps++ == 0) start = std::chrono::steady_clock::now();
    if (steps > Steps) throw sim::Ended{0};
  });
  sim::Run(RunProgram);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("simulated machine, unit 0: %.0f sweep steps/s (%.1f revolutions/s)\n", Steps / seconds,
              Steps / seconds / 361);
}

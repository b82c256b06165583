#pragma once
// Helpers for running the program on the simulated machine.

#include <chrono>
#include <string>

#include "devices/Machine.h"
#include "machines/sim/SimMachine.h"
#include "present/Presenter.h"

inline platform::LocalTime At(int year, int month, int day, int hour = 12, int minute = 0, int second = 0) {
  using namespace std::chrono;
  const sys_days date = year_month_day{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                                       std::chrono::day{static_cast<unsigned>(day)}};
  return {year, month, day, static_cast<int>(weekday{date}.c_encoding()), hour, minute, second, 0};
}

// The graphics screen the program draws on.
inline platform::raster::Framebuffer& Fb() { return platform::presenter::Framebuffer(); }

// The tone log as text: "t:hz" for each event (hz 0 is off), for readable failures.
inline std::string ToneText(const std::vector<platform::sim::Tone>& tones) {
  std::string text;
  for (const platform::sim::Tone& t : tones) {
    if (!text.empty()) text += ' ';
    text += std::to_string(t.atMs) + ":" + std::to_string(t.hertz);
  }
  return text;
}

#pragma once
// The system clock, in local time (TZ applies).

#include <cstdint>

struct DateOfDay {
  std::uint16_t Year;       // four digits
  std::uint16_t Month;      // 1 to 12
  std::uint16_t Day;        // 1 to 31
  std::uint16_t DayOfWeek;  // 0 = Sunday to 6
};

struct TimeOfDay {
  std::uint16_t Hour;        // 0 to 23
  std::uint16_t Minute;      // 0 to 59
  std::uint16_t Second;      // 0 to 59
  std::uint16_t Hundredths;  // 0 to 99
};

// Today's date. Never blocks.
DateOfDay GetDate();

// The time of day, read as the program's own time (which may run a frame ahead of
// the wall clock while a display is up). Never blocks.
TimeOfDay GetTime();

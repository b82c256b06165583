#pragma once
// The run state: every value that lives from the moment it is set until the program
// ends, shared by the phases.

#include <cstdint>
#include <string>

#include "runtime/Clock.h"

// The pacing unit typed at the prompt: every pause is a multiple of it in ms.
inline std::int16_t DelayUnit = 0;

// The date the radar screen was set up on, and its text.
inline DateOfDay StartDate{};
inline std::string DateText;

// What graphics start chose.
inline std::int16_t GraphDriver = 0;
inline std::int16_t GraphMode = 0;

// The target sprite and the black patch that wipes it; allocated once, never freed.
inline std::uint16_t ImageBytes = 0;
inline void* TargetImage = nullptr;
inline void* BlankImage = nullptr;

// The tracking state of the radar update.
inline std::int16_t EveningTicks = 1;
inline std::int16_t TrackSpeed = 1;
inline std::int16_t MessageStep = 1;
inline bool TrackStopped = false;
inline std::int16_t TargetX = 0;
inline std::int16_t TargetY = 0;
inline TimeOfDay Time{};
inline std::string TimeText;

// The sweep.
inline std::int16_t SweepAngle = 360;
inline char LastKey = 0;

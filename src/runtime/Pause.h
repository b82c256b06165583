#pragma once
// Pauses. Every pause of the run comes through Delay. Keys typed meanwhile wait in
// the keyboard buffer, a tone keeps sounding, displays stay alive.

#include <cstdint>

// Milliseconds, 0 to 65535; returns when they have passed (never spinning), with an
// oversleep carried into the next pause so that a run of pauses keeps its length.
// 0 returns at once.
void Delay(std::uint16_t Milliseconds);

// The length of a pause of Unit × Factor milliseconds, computed as the PC did in 16
// bits: the low 16 bits of the product, taken as unsigned. Pure.
constexpr std::uint16_t PauseLength(std::int16_t Unit, std::int16_t Factor) {
  return static_cast<std::uint16_t>(static_cast<std::int32_t>(Unit) * Factor);
}

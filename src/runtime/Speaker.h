#pragma once
// The PC speaker: a square wave.

#include <cstdint>

// Hertz, 1 to 65535. Returns at once; the tone sounds until NoSound. A new frequency while a tone
// sounds changes its pitch without a gap. 0 is the same as NoSound.
void Sound(std::uint16_t Hertz);

// Silences the speaker.
void NoSound();

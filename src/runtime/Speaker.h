#pragma once
// The PC speaker: a square wave.

#include <cstdint>

// Called by the dial tones and the alert warble. Hertz. A new frequency while a tone
// sounds changes its pitch without a gap. 0 is the same as NoSound.
void Sound(std::uint16_t Hertz);

// Silences the speaker.
void NoSound();

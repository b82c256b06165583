#pragma once
// The dial-up prelude on the text console.

#include <cstdint>

// Asks for the authorization code, which becomes DelayUnit, dials, waits, connects.
void DialUpPrelude();

// One dial tone: Frequency Hz for DelayUnit × 50 ms, then silence for DelayUnit × 25 ms.
void DialDigit(std::uint16_t Frequency);

#pragma once
// The scan codes of the PC keyboard's two-code keys. Pure.

#include <cstdint>

namespace platform::input {

// The modifier that decides a key's code; with several held, Alt wins over Ctrl,
// Ctrl over Shift.
enum class Modifier { None, Shift, Ctrl, Alt };

// The cursor and editing block.
enum class PadKey { Home, Up, PageUp, Left, Right, End, Down, PageDown, Insert, Delete };

// F1 .. F12 (number 1 to 12): F1–F10 59–68, Shift 84–93, Ctrl 94–103, Alt 104–113;
// F11 and F12 133/134, Shift 135/136, Ctrl 137/138, Alt 139/140.
std::uint8_t FunctionScan(int number, Modifier modifier);

// Home 71, Up 72, PgUp 73, Left 75, Right 77, End 79, Down 80, PgDn 81, Ins 82,
// Del 83; with Ctrl and with Alt the enhanced keyboard's codes; Shift changes nothing.
std::uint8_t PadScan(PadKey key, Modifier modifier);

// Alt with a letter (either case) by keyboard row (Alt+Q 16 .. Alt+P 25, Alt+A 30 ..
// Alt+L 38, Alt+Z 44 .. Alt+M 50), a digit (Alt+1 120 .. Alt+0 129), "-" 130 or
// "=" 131. -1 for any other character.
int AltScan(char c);

}  // namespace platform::input

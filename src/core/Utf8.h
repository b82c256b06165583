#pragma once
// UTF-8 as the console takes it: one character a cell, its continuation bytes taking
// none.

namespace platform::utf8 {

// Whether `byte` continues a character (10xxxxxx) rather than opening one.
constexpr bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace platform::utf8

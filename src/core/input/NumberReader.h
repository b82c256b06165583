#pragma once
// Reading an integer from lines of console input, as the PC's text input did.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform::input {

// The longest run of characters that counts as the number.
constexpr std::size_t MaxNumberRun = 32;

// A run of characters with codes above 32: an optional "+" or "-", then decimal
// digits (magnitude up to 2^31 - 1) or "$" and hexadecimal digits of either case (up
// to 32 bits). The value as a 32-bit number, or nullopt when the run has no such form.
std::optional<std::int32_t> ParseNumberRun(std::string_view run);

// Gives the next line of input without its line end, or nullopt at the end of input.
using LineSource = std::function<std::optional<std::string>()>;

// Skips every character of code 32 or less (line ends included, taking new lines as
// needed), reads the number's run of at most 32 characters, then discards the rest of
// the line it ended on. The value's low 16 bits as signed; nullopt: a bad entry
// (error 106), after which nothing is discarded.
std::optional<std::int16_t> ReadLnInteger(const LineSource& nextLine);

}  // namespace platform::input

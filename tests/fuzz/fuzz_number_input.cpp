// Arbitrary key codes typed at the prompt: through the line editor into lines, and the
// lines through the integer reader.
//
// Invariants: every line holds at most 126 characters, no control byte and only well-formed
// UTF-8; after every key the echo has left the screen showing exactly the line; the
// reader's answer agrees with a reading of the same lines done here by other means.

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "core/input/LineEditor.h"
#include "core/input/NumberReader.h"

namespace {

using platform::input::LineEditor;

// Well-formed UTF-8 as RFC 3629 defines it: no overlong forms, no surrogates, nothing
// above U+10FFFF, no stray continuation bytes.
bool IsWellFormedUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto b0 = static_cast<std::uint8_t>(text[i]);
    std::size_t length = 0;
    std::uint8_t low = 0x80, high = 0xBF;  // the range of the second byte
    if (b0 < 0x80) length = 1;
    else if (b0 >= 0xC2 && b0 <= 0xDF) length = 2;
    else if (b0 == 0xE0) length = 3, low = 0xA0;
    else if (b0 >= 0xE1 && b0 <= 0xEC) length = 3;
    else if (b0 == 0xED) length = 3, high = 0x9F;
    else if (b0 >= 0xEE && b0 <= 0xEF) length = 3;
    else if (b0 == 0xF0) length = 4, low = 0x90;
    else if (b0 >= 0xF1 && b0 <= 0xF3) length = 4;
    else if (b0 == 0xF4) length = 4, high = 0x8F;
    else return false;
    if (i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto b = static_cast<std::uint8_t>(text[i + k]);
      const std::uint8_t lo = k == 1 ? low : 0x80;
      const std::uint8_t hi = k == 1 ? high : 0xBF;
      if (b < lo || b > hi) return false;
    }
    i += length;
  }
  return true;
}

// What an echoing terminal shows after the echo: erase whole characters, then write.
void ApplyEcho(std::string& screen, const LineEditor::Echo& echo) {
  for (int i = 0; i < echo.erase; ++i) {
    FUZZ_CHECK(!screen.empty(), "the echo erases more than the screen shows");
    while (!screen.empty() && (static_cast<std::uint8_t>(screen.back()) & 0xC0) == 0x80) screen.pop_back();
    if (!screen.empty()) screen.pop_back();
  }
  screen += echo.text;
}

// The lines typed: every key through a line editor, a new one after each Enter. A
// line not ended by Enter is not given (the input ended while it was typed).
std::vector<std::string> TypeLines(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> lines;
  LineEditor editor;
  std::string screen;
  for (std::size_t i = 0; i < size; ++i) {
    ApplyEcho(screen, editor.Feed(data[i]));
    const std::string& line = editor.Line();
    std::size_t characters = 0;
    for (char c : line) characters += (static_cast<std::uint8_t>(c) & 0xC0) != 0x80;
    FUZZ_CHECK(characters <= LineEditor::MaxLength, "the line is longer than 126 characters");
    FUZZ_CHECK(screen == line, "the screen does not show the line");
    if (editor.Done()) {
      for (char c : line) {
        const auto byte = static_cast<std::uint8_t>(c);
        FUZZ_CHECK(byte >= 32 && byte != 127, "a control byte in the line");
      }
      FUZZ_CHECK(IsWellFormedUtf8(line), "broken UTF-8 in the line");
      lines.push_back(line);
      editor = LineEditor{};
      screen.clear();
    }
  }
  return lines;
}

// The reading done another way: the first run of bytes above 32 across the lines (a
// line end is a blank), cut at 32 bytes, parsed by the standard library.
std::optional<std::int16_t> ExpectedValue(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& line : lines) all += line + '\r';
  std::size_t start = 0;
  while (start < all.size() && static_cast<std::uint8_t>(all[start]) <= 32) ++start;
  std::size_t end = start;
  while (end < all.size() && end - start < platform::input::MaxNumberRun && static_cast<std::uint8_t>(all[end]) > 32)
    ++end;
  std::string_view run(all.data() + start, end - start);

  bool negative = false;
  if (!run.empty() && (run.front() == '+' || run.front() == '-')) {
    negative = run.front() == '-';
    run.remove_prefix(1);
  }
  const bool hex = !run.empty() && run.front() == '$';
  if (hex) run.remove_prefix(1);
  // from_chars takes no sign for an unsigned type, so a second sign fails here too.
  if (run.empty() || run.front() == '+' || run.front() == '-') return std::nullopt;
  std::uint64_t magnitude = 0;
  const auto [ptr, ec] = std::from_chars(run.data(), run.data() + run.size(), magnitude, hex ? 16 : 10);
  if (ec != std::errc{} || ptr != run.data() + run.size()) return std::nullopt;
  if (magnitude > (hex ? 0xFFFFFFFFull : 0x7FFFFFFFull)) return std::nullopt;
  const std::uint64_t value = negative ? 0 - magnitude : magnitude;
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(value & 0xFFFF));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> lines = TypeLines(data, size);

  std::deque<std::string> pending(lines.begin(), lines.end());
  std::size_t taken = 0;
  const std::optional<std::int16_t> value = platform::input::ReadLnInteger([&]() -> std::optional<std::string> {
    if (pending.empty()) return std::nullopt;
    ++taken;
    std::string line = std::move(pending.front());
    pending.pop_front();
    return line;
  });
  FUZZ_CHECK(taken <= lines.size(), "more lines read than typed");
  FUZZ_CHECK(value == ExpectedValue(lines), "the reader disagrees with the standard library's reading");
  return 0;
}

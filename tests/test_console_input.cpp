// The console's input: the integer reader, the line editor, the pause arithmetic.

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>

#include "core/input/LineEditor.h"
#include "core/input/NumberReader.h"
#include "runtime/Pause.h"

namespace {

using platform::input::LineEditor;

struct ReadCase {
  const char* name;
  std::deque<std::string> lines;
  std::optional<std::int16_t> value;  // nullopt: error 106
  std::size_t linesTaken;
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class NumberReading : public testing::TestWithParam<ReadCase> {};

TEST_P(NumberReading, GivesTheValueOrTheError) {
  const ReadCase& c = GetParam();
  std::deque<std::string> lines = c.lines;
  std::size_t taken = 0;
  const auto value = platform::input::ReadLnInteger([&]() -> std::optional<std::string> {
    if (lines.empty()) return std::nullopt;
    ++taken;
    std::string line = lines.front();
    lines.pop_front();
    return line;
  });
  EXPECT_EQ(value, c.value);
  EXPECT_EQ(taken, c.linesTaken) << "lines read";
}

const ReadCase readCases[] = {
    {"Plain", {"1"}, 1, 1},
    {"Zero", {"0"}, 0, 1},
    {"LeadingBlanksAndTab", {"  \t 42"}, 42, 1},
    {"TextAfterABlankIsDiscarded", {"3 and more", "7"}, 3, 1},
    {"LettersAfterDigits", {"3abc"}, std::nullopt, 1},
    {"Words", {"hello"}, std::nullopt, 1},
    {"Wraps65535ToMinusOne", {"65535"}, -1, 1},
    {"Wraps65536ToZero", {"65536"}, 0, 1},
    {"Wraps40000", {"40000"}, -25536, 1},
    {"Hex", {"$10"}, 16, 1},
    {"HexEitherCase", {"$aB"}, 0xAB, 1},
    {"HexAllBitsIsMinusOne", {"$FFFFFFFF"}, -1, 1},
    {"HexOver32Bits", {"$100000000"}, std::nullopt, 1},
    {"NegativeHex", {"-$10"}, -16, 1},
    {"Negative", {"-2"}, -2, 1},
    {"Plus", {"+5"}, 5, 1},
    {"LargestDecimal", {"2147483647"}, -1, 1},
    {"DecimalOverflow", {"2147483648"}, std::nullopt, 1},
    {"NegativeLargest", {"-2147483647"}, 1, 1},
    {"MagnitudeTwoToThe31IsTooLarge", {"-2147483648"}, std::nullopt, 1},
    {"SignAlone", {"-"}, std::nullopt, 1},
    {"DollarAlone", {"$"}, std::nullopt, 1},
    {"SignAfterDollar", {"$-1"}, std::nullopt, 1},
    {"DoubleSign", {"--1"}, std::nullopt, 1},
    {"HexDigitsWithoutDollar", {"1F"}, std::nullopt, 1},
    {"EmptyAndBlankLinesAreSkipped", {"", "   ", "\t", "5"}, 5, 4},
    {"EndOfInputBeforeANumber", {"", " "}, std::nullopt, 2},
    {"NoInputAtAll", {}, std::nullopt, 0},
    {"ControlCharactersAreSkipped", {"\x01\x02 9"}, 9, 1},
    // Only the first 32 characters of the run count; the rest goes with the line.
    {"ThirtyTwoCharacterRun", {std::string(31, '0') + "7" + "999"}, 7, 1},
    {"RunCutAfter32", {std::string(32, '0') + "x"}, 0, 1},
    {"HighBytesAreNotDigits", {"1\xC3\xA9"}, std::nullopt, 1},
};

INSTANTIATE_TEST_SUITE_P(Cases, NumberReading, testing::ValuesIn(readCases),
                         [](const testing::TestParamInfo<ReadCase>& param) { return std::string(param.param.name); });

// Feeds the codes, returns the line and the screen as an echoing terminal would show it.
struct Typed {
  std::string line;
  std::string screen;
  bool done;
};

Typed Type(std::string_view codes) {
  LineEditor editor;
  std::string screen;
  for (char c : codes) {
    const LineEditor::Echo echo = editor.Feed(static_cast<std::uint8_t>(c));
    for (int i = 0; i < echo.erase; ++i) {
      // One character on screen: a UTF-8 sequence is one.
      while (!screen.empty() && (static_cast<unsigned char>(screen.back()) & 0xC0) == 0x80) screen.pop_back();
      if (!screen.empty()) screen.pop_back();
    }
    screen += echo.text;
  }
  return {editor.Line(), screen, editor.Done()};
}

TEST(LineEditor, EditsAndEchoesTheLine) {
  using namespace std::literals;
  struct Case {
    std::string_view typed;
    std::string_view line;
  } cases[] = {
      {"12\r"sv, "12"sv},
      {"12\b3\r"sv, "13"sv},
      {"\b\b7\r"sv, "7"sv},                // Backspace on an empty line does nothing
      {"123\x1b" "45\r"sv, "45"sv},        // Esc clears the whole line
      {"1\t2\x01\x7f" "3\r"sv, "123"sv},   // other control keys are ignored
      {"1\0\x3b" "2\r"sv, "12"sv},         // a two-code key (F1) is ignored whole
      {"\xC3\xA9x\b\b\r"sv, ""sv},         // UTF-8: one character, erased whole
      {"a\xC3" "b\r"sv, "ab"sv},           // a broken sequence is dropped
      // Only well-formed UTF-8: no surrogate, overlong form or code past U+10FFFF.
      {"a\xED\xA0\x80" "b\xE0\x9F\xBF" "c\xF0\x8F\xBF\xBF" "d\xF4\x90\x80\x80\r"sv, "abcd"sv},
      {"\xED\x9F\xBF\xE0\xA0\x80\xF0\x90\x80\x80\xF4\x8F\xBF\xBF\r"sv,
       "\xED\x9F\xBF\xE0\xA0\x80\xF0\x90\x80\x80\xF4\x8F\xBF\xBF"sv},  // their well-formed neighbours
  };
  for (const Case& c : cases) {
    const Typed typed = Type(c.typed);
    EXPECT_TRUE(typed.done) << c.typed;
    EXPECT_EQ(typed.line, c.line) << c.typed;
    EXPECT_EQ(typed.screen, c.line) << "the echo shows the line: " << c.typed;
  }
}

// Repeated `count` times.
std::string Times(int count, std::string_view text) {
  std::string out;
  for (int i = 0; i < count; ++i) out += text;
  return out;
}

TEST(LineEditor, HoldsAtMost126Characters) {
  const struct {
    const char* name;
    std::string typed, line;
  } cases[] = {
      {"ASCII", Times(200, "9") + "\r", Times(126, "9")},
      {"two bytes each", Times(130, "\xC3\xA9") + "\r", Times(126, "\xC3\xA9")},
      {"four bytes each", Times(127, "\xF0\x9F\x93\xA1") + "\r", Times(126, "\xF0\x9F\x93\xA1")},
      {"mixed, the last one refused whole", Times(125, "9") + "\xC3\xA9" + "\xE2\x82\xAC" + "\r",
       Times(125, "9") + "\xC3\xA9"},
      {"room again after Backspace", Times(126, "\xC3\xA9") + "\b" + "7" + "8" + "\r",
       Times(125, "\xC3\xA9") + "7"},
      {"and after Esc", Times(126, "\xC3\xA9") + "\x1b" + Times(126, "5") + "\r", Times(126, "5")},
  };
  for (const auto& c : cases) {
    const Typed typed = Type(c.typed);
    EXPECT_EQ(typed.line, c.line) << c.name;
    EXPECT_EQ(typed.screen, typed.line) << c.name;
  }
}

TEST(LineEditor, KeysAfterEnterAreNotTaken) {
  LineEditor editor;
  for (char c : std::string("5\r6")) editor.Feed(static_cast<std::uint8_t>(c));
  EXPECT_EQ(editor.Line(), "5");
}

TEST(PauseLength, IsTheLow16BitsOfTheProduct) {
  struct Case {
    std::int16_t unit;
    std::uint16_t ms1000, ms100, ms50, ms25, ms2;
  } cases[] = {
      {0, 0, 0, 0, 0, 0},
      {1, 1000, 100, 50, 25, 2},
      {66, 464, 6600, 3300, 1650, 132},
      {-1, 64536, 65436, 65486, 65511, 65534},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PauseLength(c.unit, 1000), c.ms1000) << c.unit;
    EXPECT_EQ(PauseLength(c.unit, 100), c.ms100) << c.unit;
    EXPECT_EQ(PauseLength(c.unit, 50), c.ms50) << c.unit;
    EXPECT_EQ(PauseLength(c.unit, 25), c.ms25) << c.unit;
    EXPECT_EQ(PauseLength(c.unit, 2), c.ms2) << c.unit;
  }
  EXPECT_EQ(PauseLength(-32768, 1000), 0);  // -32768000 = -500 × 65536
}

}  // namespace

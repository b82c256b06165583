// The dial-up prelude on the simulated machine.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "SimSupport.h"
#include "program/Program.h"
#include "program/RunState.h"
#include "program/prelude/Prelude.h"

namespace {

// Runs only the prelude, ending as the program would after it.
void PreludeOnly() {
  DialUpPrelude();
  throw platform::sim::Ended{0};
}

TEST(Prelude, ShowsTheDialUpAndConnects) {
  platform::sim::SimMachine& m = platform::sim::Install(At(1993, 12, 24));
  m.Type(100, "1\r");
  std::string rowAfterStep9;
  m.OnPause([&](std::uint64_t) { rowAfterStep9 = m.Row(10); });
  const platform::sim::RunResult result = platform::sim::Run(PreludeOnly);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(DelayUnit, 1);
  EXPECT_EQ(m.Row(1), std::string("        Enter authorization code now").append(44, ' '));
  EXPECT_EQ(m.Row(2).substr(0, 2), "1 ");
  // The last pause (step 10) sees the screen of step 9.
  EXPECT_EQ(rowAfterStep9, std::string(9, ' ') + "Connected at 9600 baud" + "   " + ".........." +
                               std::string(80 - 9 - 22 - 3 - 10, ' '));
  EXPECT_EQ(m.Row(10), rowAfterStep9);
  // Two line ends after it: the cursor stands at column 1 of row 12.
  EXPECT_EQ(m.CursorColumn(), 1);
  EXPECT_EQ(m.CursorRow(), 12);
}

TEST(Prelude, DialsElevenDigitsAndKeepsEveryPause) {
  platform::sim::SimMachine& m = platform::sim::Install(At(1993, 12, 24));
  m.Type(0, "1\r");
  platform::sim::Run(PreludeOnly);
  // Eleven tones of 50 ms with gaps of 25 ms, then 1000 ms, ten dots of 100 ms, 1000 ms.
  const std::uint16_t frequencies[] = {1500, 1600, 1400, 1200, 1400, 1450, 1660, 1600, 1400, 1400, 1450};
  std::vector<platform::sim::Tone> expected;
  for (int i = 0; i < 11; ++i) {
    expected.push_back({static_cast<std::uint64_t>(75 * i), frequencies[i]});
    expected.push_back({static_cast<std::uint64_t>(75 * i + 50), 0});
  }
  EXPECT_EQ(ToneText(m.Tones()), ToneText(expected));
  EXPECT_EQ(m.VirtualMs(), 11 * 75 + 1000 + 10 * 100 + 1000u);
}

TEST(Prelude, DotsAppearOneByOne) {
  platform::sim::SimMachine& m = platform::sim::Install(At(1993, 12, 24));
  m.Type(0, "1\r");
  std::vector<std::pair<std::uint64_t, std::string>> seen;
  m.OnPause([&](std::uint64_t now) { seen.emplace_back(now, m.Row(10).substr(9, 35)); });
  platform::sim::Run(PreludeOnly);
  // The pauses before the dots start after dialling and the second's wait.
  const std::uint64_t first = 11 * 75 + 1000;
  int checked = 0;
  for (const auto& [now, row] : seen) {
    if (now < first || now >= first + 1000) continue;
    const int dots = static_cast<int>((now - first) / 100);
    EXPECT_EQ(row, "Waiting for connect" + std::string(6, ' ') + std::string(dots, '.') + std::string(10 - dots, ' '))
        << "at " << now;
    ++checked;
  }
  EXPECT_EQ(checked, 10);
}

TEST(Prelude, PausesFollowTheSixteenBitRule) {
  struct Case {
    const char* entry;
    std::int16_t unit;
    std::uint64_t total;  // 11 × (50 + 25) + 1000 + 10 × 100 + 1000 multiples, each wrapped
  } cases[] = {
      {"0\r", 0, 0},
      {"66\r", 66, 11 * (3300 + 1650) + 464 + 10 * 6600 + 464},
      {"-1\r", -1, 11 * (65486 + 65511) + 64536 + 10 * 65436 + 64536ull},
  };
  for (const Case& c : cases) {
    platform::sim::SimMachine& m = platform::sim::Install(At(1993, 12, 24));
    m.Type(0, c.entry);
    platform::sim::Run(PreludeOnly);
    EXPECT_EQ(DelayUnit, c.unit);
    EXPECT_EQ(m.VirtualMs(), c.total) << c.entry;
    EXPECT_EQ(m.Tones().size(), 22u);
  }
}

// What is typed at the prompt: the unit it gives, how the run goes on (0: the prelude
// runs to its end; 106: the run ends before anything is dialled) and the row that
// shows it, the echo or the error's report.
TEST(Prelude, TypedEntries) {
  struct Case {
    const char* name;
    const char* typed;
    std::int16_t unit;  // for an entry taken
    int exitCode;
    int row;
    const char* rowText;  // a regular expression
  } cases[] = {
      {"a number", "1\r", 1, 0, 2, "1 *"},
      {"Backspace edits the echo", "12x\b\b5\r", 15, 0, 2, "15 *"},
      {"blank lines keep the read waiting", "\r   \r2 rest of line\r", 2, 0, 4, "2 rest of line *"},
      {"letters after the number", "3abc\r", 0, 106, 3, "Runtime error 106 at [0-9A-F]{4}:[0-9A-F]{4}\\. *"},
      {"no number", "x\r", 0, 106, 3, "Runtime error 106 at [0-9A-F]{4}:[0-9A-F]{4}\\. *"},
      {"a hex mark alone", "$\r", 0, 106, 3, "Runtime error 106 at [0-9A-F]{4}:[0-9A-F]{4}\\. *"},
      {"input ends before a number", "\r", 0, 106, 3, "Runtime error 106 at [0-9A-F]{4}:[0-9A-F]{4}\\. *"},
  };
  for (const Case& c : cases) {
    platform::sim::SimMachine& m = platform::sim::Install(At(1993, 12, 24));
    m.Type(0, c.typed);
    const platform::sim::RunResult result = platform::sim::Run(PreludeOnly);
    EXPECT_EQ(result.exitCode, c.exitCode) << c.name;
    EXPECT_THAT(m.Row(c.row), testing::MatchesRegex(c.rowText)) << c.name;
    if (c.exitCode == 0) {
      EXPECT_EQ(DelayUnit, c.unit) << c.name;
      EXPECT_EQ(m.Tones().size(), 22u) << c.name;
    } else {
      EXPECT_TRUE(m.Tones().empty()) << c.name << ": nothing dialled";
      EXPECT_EQ(m.Row(10), std::string(80, ' ')) << c.name;
    }
  }
}

TEST(Prelude, CtrlBreakAtThePromptEndsAtOnce) {
  platform::sim::SimMachine& m = platform::sim::Install(At(1993, 12, 24));
  m.Type(0, "12");
  m.Break(50);
  const platform::sim::RunResult result = platform::sim::Run(RunProgram);
  EXPECT_EQ(result.exitCode, 255);
  EXPECT_EQ(m.Row(2).substr(0, 5), "12^C ");
  EXPECT_EQ(m.CursorRow(), 3);
}

TEST(Prelude, CtrlBreakDuringDialingActsAtTheNextWrite) {
  platform::sim::SimMachine& m = platform::sim::Install(At(1993, 12, 24));
  m.Type(0, "1\r");
  m.Break(100);  // during the tones: they all play, the next write ends the run
  const platform::sim::RunResult result = platform::sim::Run(RunProgram);
  EXPECT_EQ(result.exitCode, 255);
  EXPECT_EQ(m.Tones().size(), 22u);
  EXPECT_EQ(m.Row(10).substr(9, 45), "Waiting for connect" + std::string(24, ' ') + "^C");
}

}  // namespace

// The dial-up prelude on the simulated machine.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "SimSupport.h"
#include "program/Program.h"
#include "program/prelude/Prelude.h"
#include "program/RunState.h"

namespace {

// Runs only the prelude, ending as the program would after it.
void PreludeOnly() {
  DialUpPrelude();
  throw sim::Ended{0};
}

TEST(Prelude, ShowsTheDialUpAndConnects) {
  sim::SimMachine& m = sim::Install(At(1993, 12, 24));
  m.Type(100, "1\r");
  std::string rowAfterStep9;
  m.OnPause([&](std::uint64_t) { rowAfterStep9 = m.Row(10); });
  const sim::RunResult result = sim::Run(PreludeOnly);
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
  sim::SimMachine& m = sim::Install(At(1993, 12, 24));
  m.Type(0, "1\r");
  sim::Run(PreludeOnly);
  // Eleven tones of 50 ms with gaps of 25 ms, then 1000 ms, ten dots of 100 ms, 1000 ms.
  const std::uint16_t frequencies[] = {1500, 1600, 1400, 1200, 1400, 1450, 1660, 1600, 1400, 1400, 1450};
  std::vector<sim::Tone> expected;
  for (int i = 0; i < 11; ++i) {
    expected.push_back({static_cast<std::uint64_t>(75 * i), frequencies[i]});
    expected.push_back({static_cast<std::uint64_t>(75 * i + 50), 0});
  }
  EXPECT_EQ(ToneText(m.Tones()), ToneText(expected));
  EXPECT_EQ(m.VirtualMs(), 11 * 75 + 1000 + 10 * 100 + 1000u);
}

TEST(Prelude, DotsAppearOneByOne) {
  sim::SimMachine& m = sim::Install(At(1993, 12, 24));
  m.Type(0, "1\r");
  std::vector<std::pair<std::uint64_t, std::string>> seen;
  m.OnPause([&](std::uint64_t now) { seen.emplace_back(now, m.Row(10).substr(9, 35)); });
  sim::Run(PreludeOnly);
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
    sim::SimMachine& m = sim::Install(At(1993, 12, 24));
    m.Type(0, c.entry);
    sim::Run(PreludeOnly);
    EXPECT_EQ(DelayUnit, c.unit);
    EXPECT_EQ(m.VirtualMs(), c.total) << c.entry;
    EXPECT_EQ(m.Tones().size(), 22u);
  }
}

TEST(Prelude, BlankLinesKeepTheReadWaiting) {
  sim::SimMachine& m = sim::Install(At(1993, 12, 24));
  m.Type(0, "\r   \r");
  m.Type(500, "2 rest of line\r");
  sim::Run(PreludeOnly);
  EXPECT_EQ(DelayUnit, 2);
  EXPECT_EQ(m.Row(4).substr(0, 14), "2 rest of line");
}

TEST(Prelude, TypingIsEchoedWithBackspace) {
  sim::SimMachine& m = sim::Install(At(1993, 12, 24));
  m.Type(0, "12x\b\b5");
  m.Type(10, "\r");
  sim::Run(PreludeOnly);
  EXPECT_EQ(DelayUnit, 15);
  EXPECT_EQ(m.Row(2), "15" + std::string(78, ' '));
}

TEST(Prelude, ABadEntryEndsWithRunTimeError106) {
  for (const char* entry : {"3abc\r", "x\r", "$\r"}) {
    sim::SimMachine& m = sim::Install(At(1993, 12, 24));
    m.Type(0, entry);
    const sim::RunResult result = sim::Run(RunProgram);
    EXPECT_EQ(result.exitCode, 106) << entry;
    const std::string report = m.Row(3);
    EXPECT_THAT(report, testing::MatchesRegex("Runtime error 106 at [0-9A-F]{4}:[0-9A-F]{4}\\. *"));
    EXPECT_TRUE(m.Tones().empty()) << "nothing dialled";
    EXPECT_EQ(m.Row(10), std::string(80, ' '));
  }
}

TEST(Prelude, EndOfInputBeforeANumberIsABadEntry) {
  sim::SimMachine& m = sim::Install(At(1993, 12, 24));
  m.Type(0, "\r");
  EXPECT_EQ(sim::Run(RunProgram).exitCode, 106);
}

TEST(Prelude, CtrlBreakAtThePromptEndsAtOnce) {
  sim::SimMachine& m = sim::Install(At(1993, 12, 24));
  m.Type(0, "12");
  m.Break(50);
  const sim::RunResult result = sim::Run(RunProgram);
  EXPECT_EQ(result.exitCode, 255);
  EXPECT_EQ(m.Row(2).substr(0, 5), "12^C ");
  EXPECT_EQ(m.CursorRow(), 3);
}

TEST(Prelude, CtrlBreakDuringDialingActsAtTheNextWrite) {
  sim::SimMachine& m = sim::Install(At(1993, 12, 24));
  m.Type(0, "1\r");
  m.Break(100);  // during the tones: they all play, the next write ends the run
  const sim::RunResult result = sim::Run(RunProgram);
  EXPECT_EQ(result.exitCode, 255);
  EXPECT_EQ(m.Tones().size(), 22u);
  EXPECT_EQ(m.Row(10).substr(9, 45), "Waiting for connect" + std::string(24, ' ') + "^C");
}

}  // namespace

// The texts the graphics service notes as it draws them, and when a noted text still
// stands in the picture: what the terminal's symbols display shows as characters.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SimSupport.h"
#include "core/raster/Draw.h"
#include "core/raster/TextLog.h"
#include "present/Presenter.h"
#include "program/Program.h"
#include "program/RunState.h"

namespace {

// The characters of each run that stand in `fb`, '.' for those that do not; runs
// with no standing character left out.
std::vector<std::string> Standing(const platform::raster::TextLog& log, const platform::raster::Framebuffer& fb) {
  std::vector<std::string> standing;
  for (const platform::raster::TextRun& run : log.Runs()) {
    std::string seen;
    bool any = false;
    for (std::size_t i = 0; i < run.text.size(); ++i) {
      const bool stands = platform::raster::GlyphStands(fb.Pixels(), run.x + 8 * static_cast<int>(i), run.y, run.text[i], run.color);
      seen += stands ? run.text[i] : '.';
      any = any || (stands && run.text[i] != ' ');
    }
    if (any) standing.push_back(seen);
  }
  return standing;
}

TEST(TextLog, ForgetsWhatANewTextLiesOnAndWhatIsOffTheScreen) {
  platform::raster::TextLog log;
  log.Add(30, 400, "18:00:01", 9);
  log.Add(30, 380, "Time:", 9);
  log.Add(34, 403, "18:00:02", 9);  // overlaps the first time
  log.Add(640, 10, "off to the right", 15);
  log.Add(-200, 10, "off to the left", 15);
  log.Add(10, -8, "above", 15);
  log.Add(-20, 470, "partly on", 15);
  ASSERT_EQ(log.Runs().size(), 3u);
  EXPECT_EQ(log.Runs()[0].text, "Time:");
  EXPECT_EQ(log.Runs()[1].text, "18:00:02");
  EXPECT_EQ(log.Runs()[1].x, 34);
  EXPECT_EQ(log.Runs()[2].text, "partly on");
  log.Clear();
  EXPECT_TRUE(log.Runs().empty());
}

TEST(TextLog, KeepsTheNewestWhenFull) {
  platform::raster::TextLog log;
  for (int i = 0; i < 300; ++i) log.Add(i % 80 * 8, i / 80 * 8, "x", 15);
  ASSERT_EQ(log.Runs().size(), platform::raster::TextLog::MaxRuns);
  EXPECT_EQ(log.Runs().back().x, 299 % 80 * 8);
  EXPECT_EQ(log.Runs().front().x, (300 - platform::raster::TextLog::MaxRuns) % 80 * 8);
}

TEST(GlyphStands, UntilSomethingCoversOrWipesIt) {
  platform::raster::Framebuffer fb;
  platform::raster::TextLog log;
  platform::raster::Text(fb, 1, 50, "Target consists of", 12);
  log.Add(1, 50, "Target consists of", 12);
  EXPECT_EQ(Standing(log, fb), std::vector<std::string>{"Target consists of"});
  // Other colours round the cells and between the glyph's pixels leave it standing.
  platform::raster::Line(fb, 1, 49, 200, 49, 9);
  platform::raster::Line(fb, 1, 58, 200, 58, 12);
  fb.Set(8, 52, 9);
  EXPECT_EQ(Standing(log, fb), std::vector<std::string>{"Target consists of"});
  // Wiped in part; a blank covered in the text's colour.
  platform::raster::FilledBar(fb, 1, 40, 24, 60, 0);
  platform::raster::FilledBar(fb, 121, 50, 128, 52, 12);
  EXPECT_EQ(Standing(log, fb), std::vector<std::string>{"...get consists.of"});
  platform::raster::FilledBar(fb, 1, 40, 190, 90, 0);
  EXPECT_TRUE(Standing(log, fb).empty());
  // Black on black is no text to read.
  platform::raster::Text(fb, 1, 100, "unseen", 0);
  log.Add(1, 100, "unseen", 0);
  EXPECT_TRUE(Standing(log, fb).empty());
}

// The Christmas Eve show on the simulated machine, looked at once each message is up
// (at the move after it): what stands is the radar screen's texts with that message
// alone.
TEST(ScreenTexts, AreTheRadarScreensTextsAndTheCurrentMessage) {
  platform::sim::SimMachine& m = platform::sim::Install(At(2026, 12, 24, 18, 0, 0));
  m.FreezeClock();
  m.Type(0, "1\r");
  std::vector<std::vector<std::string>> seen;
  int lastStep = 1;
  m.OnPause([&](std::uint64_t) {
    if (platform::presenter::Framebuffer().At(300, 60) != 9) return;  // the radar screen is not up yet
    if (MessageStep != lastStep && (MessageStep == 6 || MessageStep == 16 || MessageStep == 26 || MessageStep == 36))
      seen.push_back(Standing(platform::presenter::Texts(), platform::presenter::Framebuffer()));
    lastStep = MessageStep;
    if (MessageStep > 36) throw platform::sim::Ended{-2};
  });
  ASSERT_EQ(platform::sim::Run(RunProgram).exitCode, -2);
  const std::vector<std::string> still{
      "                   Alpha J-2952  Authorization Code @617*340",
      "                    North American Radar Defense Array",
      "               Canadian/Alaskan Air Sector Defense Screen",
      "   Date:",
      "12/24/2026",
  };
  const std::vector<std::vector<std::string>> messages{
      {"Acquired unknown object", "in sector, alerting ", "air command"},
      {"Target consists of", "1 large object and", "9 tiny objects"},
      {"Analysis consistant", "with flight plan filed", "by S. Claus id #42a987"},
      {"Command directs to", "continue tracking", "do not intercept"},
  };
  ASSERT_EQ(seen.size(), messages.size());
  for (std::size_t i = 0; i < seen.size(); ++i) {
    std::vector<std::string> expected = still;
    expected.insert(expected.end(), {"Time:", "18:00:00"});
    expected.insert(expected.end(), messages[i].begin(), messages[i].end());
    std::vector<std::string> got = seen[i];
    std::sort(got.begin(), got.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(got, expected) << "message " << i + 1;
  }
}

}  // namespace

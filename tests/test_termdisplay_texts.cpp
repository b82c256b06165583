// Where the symbols display lays the radar screen's texts, at terminals of many sizes:
// each at the cells nearest its place, lines in their order on rows of their own, cut
// at the picture's right edge.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "machines/real/termdisplay/PictureLayout.h"

using namespace platform::termdisplay;
using namespace std::string_literals;

namespace {

// The radar screen's texts in the order they are drawn, a message among them.
const std::vector<platform::raster::TextRun> RadarTexts{
    {1, 1, 15, "                   Alpha J-2952  Authorization Code @617*340"},
    {1, 15, 15, "                    North American Radar Defense Array"},
    {1, 30, 15, "               Canadian/Alaskan Air Sector Defense Screen"},
    {450, 380, 9, "   Date:"},
    {450, 400, 9, "12/24/2026"},
    {30, 380, 9, "Time:"},
    {30, 400, 9, "18:00:07"},
    {1, 50, 12, "Analysis consistant"},
    {1, 65, 12, "with flight plan filed"},
    {1, 80, 12, "by S. Claus id #42a987"},
};

const PlacedText* Find(const std::vector<PlacedText>& placed, const std::string& text) {
  for (const PlacedText& p : placed)
    if (p.text == text) return &p;
  return nullptr;
}

struct SizeCase {
  const char* name;
  TerminalSize size;
  // The rows of the header lines, the message's lines, "Time:" and the clock, by hand;
  // empty where not checked.
  std::vector<int> rows;
};

const SizeCase SizeCases[] = {
    // 61 × 23 cells of 10.5 × 20.9 pixels: headers 2 and 1 share row 0, the message
    // goes below the third header, which it overlaps.
    {"80x24", {80, 24}, {0, 1, 2, 3, 4, 5, 18, 19}},
    {"80x25", {80, 25}, {0, 1, 2, 3, 4, 5, 19, 20}},
    {"100x30", {100, 30}, {}},
    // 104 × 39 cells of 6.2 × 12.3 pixels: every line on its own nearest row.
    {"120x40", {120, 40}, {0, 1, 2, 4, 5, 6, 31, 32}},
    {"160x50", {160, 50}, {}},
    {"198x60", {198, 60}, {}},
    {"400x120", {400, 120}, {}},
    {"wide and low", {250, 26}, {}},
    {"narrow and tall", {80, 70}, {}},
};

class RadarTextsAt : public testing::TestWithParam<SizeCase> {};

TEST_P(RadarTextsAt, EachNearItsPlaceInOrderAndWhole) {
  const SizeCase& c = GetParam();
  const Layout layout = Arrange(false, c.size);
  const std::vector<PlacedText> placed = PlaceTexts(RadarTexts, layout.columns, layout.rows);
  const double cellWidth = 640.0 / layout.columns, cellHeight = 480.0 / layout.rows;
  ASSERT_EQ(placed.size(), RadarTexts.size());
  for (const platform::raster::TextRun& text : RadarTexts) {
    const std::size_t first = text.text.find_first_not_of(' ');
    const std::string visible = text.text.substr(first, text.text.find_last_not_of(' ') - first + 1);
    const PlacedText* p = Find(placed, visible);
    ASSERT_NE(p, nullptr) << visible;
    EXPECT_EQ(p->color, text.color);
    // The column edge nearest the first visible character's left edge.
    EXPECT_LE(std::abs(p->column * cellWidth - (text.x + 8.0 * static_cast<double>(first))), cellWidth / 2 + 1e-9)
        << visible;
    // On the row of its middle, or pushed below by the lines above it: at most 2 rows.
    const int middleRow = static_cast<int>((text.y + 4) / cellHeight);
    EXPECT_GE(p->row, middleRow) << visible;
    EXPECT_LE(p->row, middleRow + 2) << visible;
    EXPECT_LE(p->column + static_cast<int>(p->text.size()), layout.columns) << visible;
  }
  // Lines that overlap (or touch) never share a row, and keep the picture's order.
  for (std::size_t i = 0; i < RadarTexts.size(); ++i)
    for (std::size_t j = 0; j < RadarTexts.size(); ++j) {
      const PlacedText& a = placed[i];
      const PlacedText& b = placed[j];
      if (i == j || a.column > b.column + static_cast<int>(b.text.size()) ||
          b.column > a.column + static_cast<int>(a.text.size()))
        continue;
      EXPECT_NE(a.row, b.row) << a.text << " / " << b.text;
    }
  for (std::size_t i = 1; i < placed.size(); ++i) EXPECT_LE(placed[i - 1].row, placed[i].row);
  if (c.rows.empty()) return;
  const char* order[] = {"Alpha J-2952  Authorization Code @617*340", "North American Radar Defense Array",
                         "Canadian/Alaskan Air Sector Defense Screen", "Analysis consistant",
                         "with flight plan filed", "by S. Claus id #42a987", "Time:", "18:00:07"};
  for (std::size_t i = 0; i < c.rows.size(); ++i) {
    const PlacedText* p = Find(placed, order[i]);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->row, c.rows[i]) << order[i];
  }
  // The date box's texts share the clock's rows.
  EXPECT_EQ(Find(placed, "Date:")->row, c.rows[6]);
  EXPECT_EQ(Find(placed, "12/24/2026")->row, c.rows[7]);
}

INSTANTIATE_TEST_SUITE_P(Sizes, RadarTextsAt, testing::ValuesIn(SizeCases),
                         [](const testing::TestParamInfo<SizeCase>& param) {
                           std::string name;
                           for (const char* p = param.param.name; *p; ++p)
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return name;
                         });

TEST(PlaceTexts, CutsAtThePicturesRightEdge) {
  // A 40 × 12 terminal: 29 × 11 cells of 22 pixels; the first header starts at column 7.
  const Layout layout = Arrange(false, {40, 12});
  ASSERT_EQ(layout.columns, 29);
  const std::vector<PlacedText> placed = PlaceTexts({RadarTexts[0]}, layout.columns, layout.rows);
  ASSERT_EQ(placed.size(), 1u);
  EXPECT_EQ(placed[0].column, 7);
  EXPECT_EQ(placed[0].text, "Alpha J-2952  Authoriz");  // 22 of 42
  // Past the right edge altogether: left out.
  EXPECT_TRUE(PlaceTexts({{632, 100, 15, "x"}}, 29, 11).empty());
}

TEST(PlaceTexts, LinesOnOneRowKeepTheirOrderOnTheNextFreeRows) {
  // Cells of 10 × 20 pixels. Three lines want row 5; the one beside them keeps it.
  const std::vector<platform::raster::TextRun> texts{
      {0, 112, 12, "third"}, {0, 100, 12, "first"}, {20, 106, 12, "second"}, {300, 106, 9, "beside"},
      {0, 160, 12, "row 8 is free"},
  };
  const std::vector<PlacedText> placed = PlaceTexts(texts, 64, 24);
  ASSERT_EQ(placed.size(), 5u);
  EXPECT_EQ(placed[0], (PlacedText{0, 5, 12, "first"}));
  EXPECT_EQ(placed[1], (PlacedText{30, 5, 9, "beside"}));
  EXPECT_EQ(placed[2], (PlacedText{2, 6, 12, "second"}));
  EXPECT_EQ(placed[3], (PlacedText{0, 7, 12, "third"}));
  EXPECT_EQ(placed[4], (PlacedText{0, 8, 12, "row 8 is free"}));
  // No room below the last row: left out.
  EXPECT_EQ(PlaceTexts({{0, 470, 9, "a"}, {0, 472, 9, "b"}}, 64, 24).size(), 1u);
}

TEST(PlaceTexts, LeavesOffWhatNoLongerStandsAtTheEnds) {
  const std::vector<PlacedText> placed = PlaceTexts({{100, 100, 15, "\0\0 ab\0c \0"s}}, 64, 24);
  ASSERT_EQ(placed.size(), 1u);
  EXPECT_EQ(placed[0].column, 12);  // x 124, column 12.4
  EXPECT_EQ(placed[0].text, "ab\0c"s);
  EXPECT_TRUE(PlaceTexts({{100, 100, 15, "\0  \0"s}}, 64, 24).empty());
}

}  // namespace

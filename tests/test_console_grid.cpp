#include <gtest/gtest.h>

#include <string>

#include "devices/ConsoleGrid.h"

namespace {

using platform::ConsoleCursor;
using platform::ConsoleGrid;

std::string Padded(const std::string& text) { return text + std::string(80 - text.size(), ' '); }

// Fills rows 1 to 25 with "1" to "25", each ended, so the cursor stands on row 25 with
// row 1 about to scroll off.
ConsoleGrid Filled() {
  ConsoleGrid grid;
  for (int row = 1; row <= 25; ++row) {
    grid.Write(std::to_string(row));
    if (row < 25) grid.LineEnd();
  }
  return grid;
}

TEST(ConsoleGrid, WrapsPastColumn80) {
  ConsoleGrid grid;
  grid.MoveTo({79, 3});
  grid.Write("abc");
  EXPECT_EQ(grid.Row(3), Padded(std::string(78, ' ') + "ab"));
  EXPECT_EQ(grid.Row(4), Padded("c"));
  EXPECT_EQ(grid.Cursor(), (ConsoleCursor{2, 4}));
  // Ending on column 80 leaves the cursor at the start of the next row.
  grid.MoveTo({80, 5});
  grid.Write("x");
  EXPECT_EQ(grid.Cursor(), (ConsoleCursor{1, 6}));
}

TEST(ConsoleGrid, WrapOnRow25Scrolls) {
  ConsoleGrid grid = Filled();
  grid.MoveTo({80, 25});
  grid.Write("yz");
  EXPECT_EQ(grid.Row(1), Padded("2"));
  EXPECT_EQ(grid.Row(24), Padded("25").substr(0, 79) + "y");
  EXPECT_EQ(grid.Row(25), Padded("z"));
  EXPECT_EQ(grid.Cursor(), (ConsoleCursor{2, 25}));
}

TEST(ConsoleGrid, LineEndOnRow25Scrolls) {
  ConsoleGrid grid = Filled();
  grid.LineEnd();
  EXPECT_EQ(grid.Row(1), Padded("2"));
  EXPECT_EQ(grid.Row(24), Padded("25"));
  EXPECT_EQ(grid.Row(25), Padded(""));
  EXPECT_EQ(grid.Cursor(), (ConsoleCursor{1, 25}));
  // Above row 25 a line end only moves the cursor.
  grid.MoveTo({7, 10});
  grid.LineEnd();
  EXPECT_EQ(grid.Row(10), Padded("11"));
  EXPECT_EQ(grid.Cursor(), (ConsoleCursor{1, 11}));
}

TEST(ConsoleGrid, OneCellACharacter) {
  ConsoleGrid grid;
  grid.Write("\xC3\xA9t\xE2\x82\xAC");  // é, t, €
  EXPECT_EQ(grid.Cell(1, 1), "\xC3\xA9");
  EXPECT_EQ(grid.Cell(2, 1), "t");
  EXPECT_EQ(grid.Cell(3, 1), "\xE2\x82\xAC");
  EXPECT_EQ(grid.Cursor(), (ConsoleCursor{4, 1}));
}

TEST(ConsoleGrid, BeforeStepsBackOverTheRowStart) {
  ConsoleGrid grid;
  grid.MoveTo({1, 7});
  EXPECT_EQ(grid.Before(), (ConsoleCursor{80, 6}));
  grid.MoveTo({1, 1});
  EXPECT_EQ(grid.Before(), (ConsoleCursor{80, 1}));
  grid.MoveTo({5, 1});
  EXPECT_EQ(grid.Before(), (ConsoleCursor{4, 1}));
}

TEST(ConsoleGrid, ChangedRowsAreToldOnce) {
  ConsoleGrid grid;
  for (int row = 1; row <= 25; ++row) EXPECT_TRUE(grid.TakeChanged(row));
  grid.MoveTo({1, 4});
  grid.Write("a");
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(grid.TakeChanged(row), row == 4) << row;
  grid.Clear();
  EXPECT_EQ(grid.Cursor(), (ConsoleCursor{1, 1}));
  for (int row = 1; row <= 25; ++row) EXPECT_TRUE(grid.TakeChanged(row));
}

}  // namespace

#pragma once
// The PC's text console as every machine has it: 80 × 25 cells and the cursor. Text
// goes in at the cursor, one character a cell (a UTF-8 character's continuation bytes
// take none); it wraps past column 80, and a wrap or a line end on row 25 scrolls the
// rows up one. The console service writes it, and is told nothing back; a machine
// shows it (its cells, or only the cursor) as it sees fit.

#include <array>
#include <string>
#include <string_view>

namespace platform {

// A place on the text console: column 1 to 80, row 1 to 25.
struct ConsoleCursor {
  int column = 1, row = 1;
  bool operator==(const ConsoleCursor&) const = default;
};

class ConsoleGrid {
 public:
  static constexpr int Columns = 80;
  static constexpr int Rows = 25;

  // Whether `at` is a place on the console.
  static constexpr bool Holds(ConsoleCursor at) {
    return at.column >= 1 && at.column <= Columns && at.row >= 1 && at.row <= Rows;
  }

  // Blank, the cursor at (1, 1), every row changed.
  ConsoleGrid();

  ConsoleCursor Cursor() const { return cursor_; }
  // The place before the cursor: from column 1, column 80 of the row above (of the
  // same row on row 1).
  ConsoleCursor Before() const;

  // Blanks every cell; the cursor goes to (1, 1).
  void Clear();
  // `to` is a place on the console.
  void MoveTo(ConsoleCursor to) { cursor_ = to; }
  // Writes `text` (UTF-8) at the cursor, which stays behind it.
  void Write(std::string_view text);
  // The cursor goes to column 1 of the next row, scrolling on row 25.
  void LineEnd();

  // The character in a cell (1-based), " " for a blank.
  const std::string& Cell(int column, int row) const { return cells_[row - 1][column - 1]; }
  // Row `row` (1-based): its 80 characters, UTF-8.
  std::string Row(int row) const;
  // Whether the row changed since last asked (or since the start); asking resets it.
  bool TakeChanged(int row);

 private:
  void Put(std::string_view character);
  void Scroll();

  std::array<std::array<std::string, Columns>, Rows> cells_;
  std::array<bool, Rows> changed_{};
  ConsoleCursor cursor_;
};

}  // namespace platform

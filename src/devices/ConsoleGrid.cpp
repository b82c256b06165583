#include "devices/ConsoleGrid.h"

#include <algorithm>
#include <utility>

#include "core/Utf8.h"

namespace platform {

ConsoleGrid::ConsoleGrid() { Clear(); }

ConsoleCursor ConsoleGrid::Before() const {
  ConsoleCursor at = cursor_;
  if (--at.column < 1) {
    at.column = Columns;
    if (at.row > 1) --at.row;
  }
  return at;
}

void ConsoleGrid::Clear() {
  for (auto& line : cells_) line.fill(" ");
  changed_.fill(true);
  cursor_ = {};
}

void ConsoleGrid::Write(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    std::size_t length = 1;
    while (i + length < text.size() && utf8::IsContinuation(text[i + length])) ++length;
    // A continuation byte with no character of this text before it takes no cell.
    if (!utf8::IsContinuation(text[i])) Put(text.substr(i, length));
    i += length;
  }
}

void ConsoleGrid::LineEnd() {
  cursor_.column = 1;
  if (cursor_.row == Rows) Scroll();
  else ++cursor_.row;
}

std::string ConsoleGrid::Row(int row) const {
  std::string line;
  for (const std::string& cell : cells_[row - 1]) line += cell;
  return line;
}

bool ConsoleGrid::TakeChanged(int row) { return std::exchange(changed_[row - 1], false); }

void ConsoleGrid::Put(std::string_view character) {
  cells_[cursor_.row - 1][cursor_.column - 1] = std::string(character);
  changed_[cursor_.row - 1] = true;
  if (++cursor_.column > Columns) {
    cursor_.column = 1;
    if (cursor_.row == Rows) Scroll();
    else ++cursor_.row;
  }
}

void ConsoleGrid::Scroll() {
  std::rotate(cells_.begin(), cells_.begin() + 1, cells_.end());
  cells_[Rows - 1].fill(" ");
  changed_.fill(true);
}

}  // namespace platform

#include "machines/real/termdisplay/CellTexts.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "core/raster/Shrink.h"
#include "core/raster/TextLog.h"
#include "machines/real/termdisplay/CellWriter.h"
#include "machines/real/termdisplay/TerminalColors.h"

namespace platform::termdisplay {
namespace {

using namespace std::string_literals;

// Whether a text's character goes out as a character: only what the font draws, not
// blanks (the picture shows in their cells) nor what no longer stands ('\0').
bool Drawn(char c) { return raster::Inked(c); }

// Whether every pixel of `r` (on the screen) is `color`.
bool AllOf(const std::uint8_t* frame, const raster::Rect& r, std::uint8_t color) {
  for (int y = r.y0; y <= r.y1; ++y)
    for (int x = r.x0; x <= r.x1; ++x)
      if (frame[static_cast<std::size_t>(y) * raster::Width + static_cast<std::size_t>(x)] != color)
        return false;
  return true;
}

struct Outline {
  raster::Rect lines;  // empty for none
  std::uint8_t color = 0;
};

// The rectangle drawn round `text` in `frame`: the nearest lines above, below, left and
// right of its glyphs (blanks at either end aside), each across all of them in one
// colour that is not black, meeting as one rectangle in that colour.
Outline OutlineRound(const std::uint8_t* frame, const raster::TextRun& text) {
  const std::size_t first = text.text.find_first_not_of(" \0"s);
  if (first == std::string::npos) return {};
  const std::size_t end = text.text.find_last_not_of(" \0"s) + 1;
  const int gx0 = std::max(text.x + 8 * static_cast<int>(first), 0);
  const int gx1 = std::min(text.x + 8 * static_cast<int>(end) - 1, raster::Width - 1);
  const int gy0 = std::max(text.y, 0), gy1 = std::min(text.y + 7, raster::Height - 1);
  if (gx1 < gx0 || gy1 < gy0) return {};
  auto at = [&](int x, int y) {
    return frame[static_cast<std::size_t>(y) * raster::Width + static_cast<std::size_t>(x)];
  };
  auto across = [&](int y) { return at(gx0, y) != 0 && AllOf(frame, {gx0, y, gx1, y}, at(gx0, y)); };
  auto down = [&](int x) { return at(x, gy0) != 0 && AllOf(frame, {x, gy0, x, gy1}, at(x, gy0)); };
  int top = gy0 - 1, bottom = gy1 + 1, left = gx0 - 1, right = gx1 + 1;
  while (top >= 0 && !across(top)) --top;
  while (bottom < raster::Height && !across(bottom)) ++bottom;
  while (left >= 0 && !down(left)) --left;
  while (right < raster::Width && !down(right)) ++right;
  if (top < 0 || left < 0 || bottom >= raster::Height || right >= raster::Width) return {};
  const raster::Rect lines{left, top, right, bottom};
  const std::uint8_t color = at(left, top);
  for (const raster::Rect& line :
       {raster::Rect{left, top, right, top}, raster::Rect{left, bottom, right, bottom},
        raster::Rect{left, top, left, bottom}, raster::Rect{right, top, right, bottom}})
    if (!AllOf(frame, line, color)) return {};
  return {lines, color};
}

bool Same(const raster::Rect& a, const raster::Rect& b) {
  return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
}

// `r` cut to the screen.
raster::Rect OnScreen(const raster::Rect& r) {
  return {std::max(r.x0, 0), std::max(r.y0, 0), std::min(r.x1, raster::Width - 1),
          std::min(r.y1, raster::Height - 1)};
}

}  // namespace

bool CellTexts::MovedBox::operator==(const MovedBox& other) const {
  return Same(drawn, other.drawn) && Same(moved, other.moved) && color == other.color;
}

CellTexts::CellTexts(Colors colors)
    : colors_(colors), picture_(static_cast<std::size_t>(raster::Width) * raster::Height, 0) {}

raster::Rect CellTexts::CellsOf(const PlacedText& text) const {
  return {text.column, text.row, text.column + static_cast<int>(text.text.size()) - 1, text.row};
}

void CellTexts::Take(const std::uint8_t* frame, const raster::TextLog& log, raster::Rect& area, bool whole,
                     const Layout& layout) {
  gone_.clear();
  if (whole || !(layout == layout_)) {
    layout_ = layout;
    texts_.clear();
    placed_.clear();
    moved_.clear();
    area = raster::Rect::Screen();
  }
  raster::RowSpans glyphs;
  if (raster::TakeStandingTexts(texts_, log, frame, glyphs)) {
    area.Add(glyphs.Box());
    const std::vector<raster::TextRun>& texts = texts_;
    std::vector<raster::Rect> boxes;
    std::vector<std::uint8_t> colors;
    for (const raster::TextRun& text : texts) {
      const Outline outline = OutlineRound(frame, text);
      boxes.push_back(outline.lines);
      colors.push_back(outline.color);
    }
    const TextCells textCells = TextCellsOf(layout);
    std::vector<PlacedText> placed = PlaceTexts(texts, textCells, boxes);
    // The boxes too small for their texts' cells, their outlines moved out in the picture.
    std::vector<MovedBox> moved;
    std::vector<int> seen;
    for (const PlacedText& text : placed) {
      if (text.box < 0 || std::find(seen.begin(), seen.end(), text.box) != seen.end()) continue;
      seen.push_back(text.box);
      const std::size_t box = static_cast<std::size_t>(text.box);
      const raster::Rect to = BoxHolding(boxes[box], text.box, placed, textCells);
      if (!Same(to, boxes[box])) moved.push_back({boxes[box], to, colors[box]});
    }
    if (moved != moved_) {
      for (const std::vector<MovedBox>* list : {&moved_, &moved})
        for (const MovedBox& box : *list) {
          area.Add(OnScreen(box.drawn));
          area.Add(OnScreen(box.moved));
        }
      moved_ = std::move(moved);
    }
    if (placed != placed_) {
      // The picture under the characters that go and those that come is drawn again;
      // cells left without a character are blanked first.
      const int columns = layout.columns;
      std::vector<bool> taken(static_cast<std::size_t>(columns) * static_cast<std::size_t>(layout.rows));
      for (const PlacedText& text : placed)
        for (std::size_t i = 0; i < text.text.size(); ++i)
          if (Drawn(text.text[i])) taken[static_cast<std::size_t>(text.row * columns + text.column) + i] = true;
      auto under = [&](const raster::Rect& cells) {
        const raster::Rect shown{cells.x0 * layout.cellWidth, cells.y0 * layout.cellHeight,
                                 (cells.x1 + 1) * layout.cellWidth - 1, (cells.y1 + 1) * layout.cellHeight - 1};
        const raster::Rect source = Source(shown, layout);
        if (source.Empty()) return;
        area.Add(source.x0, source.y0);
        area.Add(source.x1, source.y1);
      };
      for (const PlacedText& text : placed_) {
        if (std::find(placed.begin(), placed.end(), text) != placed.end()) continue;
        under(CellsOf(text));
        for (std::size_t i = 0; i < text.text.size(); ++i) {
          const int column = text.column + static_cast<int>(i);
          if (!Drawn(text.text[i]) || taken[static_cast<std::size_t>(text.row * columns + column)]) continue;
          if (!gone_.empty() && gone_.back().y0 == text.row && gone_.back().x1 + 1 == column) ++gone_.back().x1;
          else gone_.push_back({column, text.row, column, text.row});
        }
      }
      for (const PlacedText& text : placed)
        if (std::find(placed_.begin(), placed_.end(), text) == placed_.end()) under(CellsOf(text));
      placed_ = std::move(placed);
    }
  }
  if (area.Empty()) return;
  // Whole rows: the boxes' lines are drawn again across them.
  raster::RowSpans rows;
  rows.Add(raster::Rect{0, area.y0, raster::Width - 1, area.y1});
  raster::CopyWithoutTexts(picture_.data(), frame, rows, texts_);
  DrawBoxes(area.y0, area.y1);
}

void CellTexts::DrawBoxes(int y0, int y1) {
  if (moved_.empty()) return;
  // The cells the texts take, which no line is drawn through.
  const int columns = layout_.columns;
  std::vector<bool> taken(static_cast<std::size_t>(columns) * static_cast<std::size_t>(layout_.rows));
  for (const PlacedText& text : placed_)
    for (int column = text.column; column < text.column + static_cast<int>(text.text.size()); ++column)
      taken[static_cast<std::size_t>(text.row * columns + column)] = true;
  auto clear = [&](int x, int y) {
    const int column = raster::BlockOf(x, layout_.width, raster::Width) / layout_.cellWidth;
    const int row = raster::BlockOf(y, layout_.height, raster::Height) / layout_.cellHeight;
    return column >= columns || row >= layout_.rows ||
           !taken[static_cast<std::size_t>(row * columns + column)];
  };
  // Sets the pixels of `line` in rows y0 to y1 that are `from` (any, for -1) to `to`.
  auto paint = [&](const raster::Rect& line, int from, std::uint8_t to) {
    const raster::Rect r = OnScreen({line.x0, std::max(line.y0, y0), line.x1, std::min(line.y1, y1)});
    for (int y = r.y0; y <= r.y1; ++y)
      for (int x = r.x0; x <= r.x1; ++x) {
        std::uint8_t& pixel =
            picture_[static_cast<std::size_t>(y) * raster::Width + static_cast<std::size_t>(x)];
        if ((from < 0 && clear(x, y)) || pixel == from) pixel = to;
      }
  };
  auto lines = [](const raster::Rect& r) {
    return std::array<raster::Rect, 4>{
        raster::Rect{r.x0, r.y0, r.x1, r.y0}, raster::Rect{r.x0, r.y1, r.x1, r.y1},
        raster::Rect{r.x0, r.y0, r.x0, r.y1}, raster::Rect{r.x1, r.y0, r.x1, r.y1}};
  };
  // Each line that moves is taken away where it was drawn, then the outline is drawn
  // where it goes: not past the picture's edge (OnScreen) nor through a text's cells.
  for (const MovedBox& box : moved_) {
    const std::array<raster::Rect, 4> drawn = lines(box.drawn), moved = lines(box.moved);
    for (std::size_t i = 0; i < 4; ++i)
      if (!Same(drawn[i], moved[i])) paint(drawn[i], box.color, 0);
    const bool onScreen[4] = {box.moved.y0 >= 0, box.moved.y1 < raster::Height, box.moved.x0 >= 0,
                              box.moved.x1 < raster::Width};
    for (std::size_t i = 0; i < 4; ++i)
      if (onScreen[i]) paint(moved[i], -1, box.color);
  }
}

const std::uint8_t* CellTexts::Before(std::string& out, const std::uint8_t* frame,
                                      const raster::TextLog& texts, raster::Rect& area, bool whole,
                                      const Layout& layout) {
  if (!Shrunk(layout)) {
    layout_ = layout;
    placed_.clear();
    return frame;
  }
  Take(frame, texts, area, whole, layout);
  if (gone_.empty()) return picture_.data();
  out += "\x1b[0;" + ColorCode(colors_, true, TerminalColor(colors_, 0)) + 'm';
  for (const raster::Rect& cells : gone_) {
    AppendMoveTo(out, cells.y0, cells.x0);
    out.append(static_cast<std::size_t>(cells.x1 - cells.x0 + 1), ' ');
  }
  out += "\x1b[0m";
  return picture_.data();
}

void CellTexts::After(std::string& out, const raster::Rect& shown, const Layout& layout) const {
  if (!Shrunk(layout) || shown.Empty()) return;
  const raster::Rect cells{shown.x0 / layout.cellWidth, shown.y0 / layout.cellHeight, shown.x1 / layout.cellWidth,
                           shown.y1 / layout.cellHeight};
  bool any = false;
  for (const PlacedText& text : placed_) {
    if (!CellsOf(text).Meets(cells)) continue;
    any = true;
    out += "\x1b[0;" + ColorCode(colors_, false, TerminalColor(colors_, text.color)) + ';' +
           ColorCode(colors_, true, TerminalColor(colors_, 0)) + 'm';
    AppendMoveTo(out, text.row, text.column);
    // The cursor steps over blanks, and what no longer stands: the picture shows there.
    for (const char c : text.text) out += Drawn(c) ? std::string(1, c) : std::string("\x1b[C");
  }
  if (any) out += "\x1b[0m";
}

void CellTexts::Blank(std::string& out) const {
  if (!Shrunk(layout_) || placed_.empty()) return;
  out += "\x1b[0m";
  for (const PlacedText& text : placed_) {
    AppendMoveTo(out, text.row, text.column);
    out.append(text.text.size(), ' ');
  }
}

}  // namespace platform::termdisplay

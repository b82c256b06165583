#include "machines/real/termdisplay/CellTexts.h"

#include <algorithm>
#include <cstring>

#include "core/raster/TextLog.h"
#include "machines/real/termdisplay/TerminalColors.h"

namespace platform::termdisplay {
namespace {

void AppendMoveTo(std::string& out, int column, int row) {
  out += "\x1b[" + std::to_string(row + 1) + ';' + std::to_string(column + 1) + 'H';
}

// Whether a text's character goes out as a character: only what the font draws, not
// blanks (the picture shows in their cells) nor what no longer stands ('\0').
bool Drawn(char c) { return c > ' ' && c < 0x7F; }

bool Meet(const raster::Rect& a, const raster::Rect& b) {
  return !a.Empty() && !b.Empty() && a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1;
}

// Grows `area` by the 8 × 8 cells of `text`'s glyphs.
void AddGlyphs(const raster::TextRun& text, raster::Rect& area) {
  const raster::Rect box = raster::GlyphBox(text);
  if (box.Empty()) return;
  area.Add(box.x0, box.y0);
  area.Add(box.x1, box.y1);
}

}  // namespace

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
    area = raster::Rect::Screen();
  }
  std::vector<raster::TextRun> texts = raster::StandingTexts(log, frame);
  if (texts != texts_) {
    for (const std::vector<raster::TextRun>* list : {&texts_, &texts})
      for (const raster::TextRun& text : *list) AddGlyphs(text, area);
    std::vector<PlacedText> placed = PlaceTexts(texts, TextCellsOf(layout));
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
    texts_ = std::move(texts);
  }
  if (area.Empty()) return;
  for (int y = area.y0; y <= area.y1; ++y) {
    const std::size_t at = static_cast<std::size_t>(y) * raster::Width;
    std::memcpy(picture_.data() + at, frame + at, raster::Width);
  }
  raster::EraseTexts(picture_.data(), texts_, area.y0, area.y1);
}

const std::uint8_t* CellTexts::Before(std::string& out, const std::uint8_t* frame,
                                      const raster::TextLog& texts, raster::Rect& area, bool whole,
                                      const Layout& layout) {
  if (!Shrunk(layout)) return frame;
  Take(frame, texts, area, whole, layout);
  if (gone_.empty()) return picture_.data();
  out += "\x1b[0;" + ColorCode(colors_, true, TerminalColor(colors_, 0)) + 'm';
  for (const raster::Rect& cells : gone_) {
    AppendMoveTo(out, cells.x0, cells.y0);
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
    if (!Meet(CellsOf(text), cells)) continue;
    any = true;
    out += "\x1b[0;" + ColorCode(colors_, false, TerminalColor(colors_, text.color)) + ';' +
           ColorCode(colors_, true, TerminalColor(colors_, 0)) + 'm';
    AppendMoveTo(out, text.column, text.row);
    // The cursor steps over blanks, and what no longer stands: the picture shows there.
    for (const char c : text.text) out += Drawn(c) ? std::string(1, c) : std::string("\x1b[C");
  }
  if (any) out += "\x1b[0m";
}

}  // namespace platform::termdisplay

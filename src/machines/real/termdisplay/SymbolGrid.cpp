#include "machines/real/termdisplay/SymbolGrid.h"

#include <chafa.h>

#include <algorithm>
#include <array>

#include "core/raster/Rgb.h"
#include "core/raster/Shrink.h"
#include "core/raster/TextLog.h"
#include "machines/real/termdisplay/TerminalColors.h"

namespace platform::termdisplay {
namespace {

constexpr int CellPixels = 8;  // chafa's pixels a cell, each way
constexpr int QuarterPixels = CellPixels / 2;
constexpr std::uint32_t Space = 0x20;
constexpr std::uint32_t FullBlock = 0x2588;

}  // namespace

struct SymbolGrid::Chafa {
  ChafaSymbolMap* symbols = nullptr;
  ChafaCanvasConfig* config = nullptr;
  ChafaCanvas* canvas = nullptr;  // one cell

  Chafa(Colors colors, Blocks blocks) {
    chafa_set_n_threads(1);  // one cell at a time: threads would only cost
    symbols = chafa_symbol_map_new();
    // The block symbols a cell of one-coloured parts needs: space, full block, and the
    // halves and quarters, or the left and right halves and the sextants.
    chafa_symbol_map_add_by_tags(
        symbols, static_cast<ChafaSymbolTags>(
                     CHAFA_SYMBOL_TAG_SPACE | CHAFA_SYMBOL_TAG_SOLID |
                     (blocks == Blocks::Sextants ? CHAFA_SYMBOL_TAG_VHALF | CHAFA_SYMBOL_TAG_SEXTANT
                                                 : CHAFA_SYMBOL_TAG_HALF | CHAFA_SYMBOL_TAG_QUAD)));
    config = chafa_canvas_config_new();
    chafa_canvas_config_set_geometry(config, 1, 1);
    chafa_canvas_config_set_canvas_mode(config, colors == Colors::True         ? CHAFA_CANVAS_MODE_TRUECOLOR
                                                : colors == Colors::Indexed256 ? CHAFA_CANVAS_MODE_INDEXED_240
                                                                               : CHAFA_CANVAS_MODE_INDEXED_16);
    chafa_canvas_config_set_pixel_mode(config, CHAFA_PIXEL_MODE_SYMBOLS);
    chafa_canvas_config_set_symbol_map(config, symbols);
    chafa_canvas_config_set_color_extractor(config, CHAFA_COLOR_EXTRACTOR_MEDIAN);
    chafa_canvas_config_set_color_space(config, CHAFA_COLOR_SPACE_RGB);
    chafa_canvas_config_set_dither_mode(config, CHAFA_DITHER_MODE_NONE);
    chafa_canvas_config_set_preprocessing_enabled(config, FALSE);
    canvas = chafa_canvas_new(config);
  }

  ~Chafa() {
    chafa_canvas_unref(canvas);
    chafa_canvas_config_unref(config);
    chafa_symbol_map_unref(symbols);
  }
};

SymbolGrid::SymbolGrid(int columns, int rows, Colors colors, Blocks blocks)
    : columns_(columns), rows_(rows), colors_(colors), down_(blocks == Blocks::Sextants ? 3 : 2),
      blanks_(blocks == Blocks::None),
      cells_(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows)), symbols_(cells_), texts_(cells_),
      chafa_(std::make_unique<Chafa>(colors, blocks)) {
  const int across = columns * 2, down = rows * down_;
  for (int p = 0; p <= across; ++p) sourceX_.push_back(p * raster::Width / across);
  for (int p = 0; p <= down; ++p) sourceY_.push_back(p * raster::Height / down);
}

SymbolGrid::~SymbolGrid() = default;

void SymbolGrid::Forget() {
  std::fill(cells_.begin(), cells_.end(), Cell{});
  std::fill(texts_.begin(), texts_.end(), Cell{});
}

raster::Rect SymbolGrid::Source(int column, int row) const {
  const auto px = static_cast<std::size_t>(column * 2), py = static_cast<std::size_t>(row * down_);
  const auto next = py + static_cast<std::size_t>(down_);
  return {sourceX_[px], sourceY_[py], std::max(sourceX_[px], sourceX_[px + 2] - 1),
          std::max(sourceY_[py], sourceY_[next] - 1)};
}

std::uint8_t SymbolGrid::Strongest(const std::uint8_t* frame, int px, int py) const {
  const int x0 = sourceX_[static_cast<std::size_t>(px)], y0 = sourceY_[static_cast<std::size_t>(py)];
  const int x1 = std::max(x0 + 1, sourceX_[static_cast<std::size_t>(px) + 1]);
  const int y1 = std::max(y0 + 1, sourceY_[static_cast<std::size_t>(py) + 1]);
  std::array<int, 16> count{};
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) ++count[frame[y * raster::Width + x] & 15];
  return raster::StrongestOf(count);
}

std::uint8_t SymbolGrid::StrongestPart(std::uint32_t parts, int count) {
  std::array<int, 16> seen{};
  for (int p = 0; p < count; ++p) ++seen[(parts >> (4 * p)) & 15];
  return raster::StrongestOf(seen);
}

std::int32_t SymbolGrid::Color(std::uint8_t index) const { return TerminalColor(colors_, index); }

Cell SymbolGrid::Render(std::uint32_t parts) {
  const auto known = looks_.find(parts);
  if (known != looks_.end()) return known->second;
  Cell cell;
  const std::uint32_t first = parts & 15;
  const int count = 2 * down_;
  bool plain = true;
  for (int p = 1; p < count; ++p) plain = plain && ((parts >> (4 * p)) & 15) == first;
  if (plain || blanks_) {
    // One colour: a space on it. Without symbols, the parts' strongest colour.
    cell.symbol = Space;
    cell.background = Color(plain ? static_cast<std::uint8_t>(first) : StrongestPart(parts, count));
  } else {
    // The parts as chafa sees a cell: quarters of 4 × 4 pixels, or sixths of 4 pixels
    // across and 3, 2 and 3 down, as its sextant symbols are drawn.
    static constexpr std::array<int, CellPixels> QuarterRow{0, 0, 0, 0, 1, 1, 1, 1};
    static constexpr std::array<int, CellPixels> SixthRow{0, 0, 0, 1, 1, 2, 2, 2};
    const auto& partRow = down_ == 3 ? SixthRow : QuarterRow;
    std::array<std::uint8_t, CellPixels * CellPixels * 3> rgb{};
    for (int y = 0; y < CellPixels; ++y)
      for (int x = 0; x < CellPixels; ++x) {
        const int part = partRow[static_cast<std::size_t>(y)] * 2 + x / QuarterPixels;
        raster::PutRgb(&rgb[static_cast<std::size_t>((y * CellPixels + x) * 3)],
                       static_cast<std::uint8_t>(parts >> (4 * part)));
      }
    chafa_canvas_draw_all_pixels(chafa_->canvas, CHAFA_PIXEL_RGB8, rgb.data(), CellPixels, CellPixels,
                                 CellPixels * 3);
    cell.symbol = chafa_canvas_get_char_at(chafa_->canvas, 0, 0);
    gint fg = 0, bg = 0;
    if (colors_ == Colors::True) {
      chafa_canvas_get_colors_at(chafa_->canvas, 0, 0, &fg, &bg);
      fg &= 0xFFFFFF;
      bg &= 0xFFFFFF;
    } else {
      chafa_canvas_get_raw_colors_at(chafa_->canvas, 0, 0, &fg, &bg);
      if (fg < 0 || fg > 255) fg = 0;
      if (bg < 0 || bg > 255) bg = 0;
    }
    cell.foreground = fg;
    cell.background = bg;
    // A solid cell is a space in its colour: a font's full block need not cover the
    // whole cell (xterm leaves a seam of background round it), a background does.
    if (cell.symbol == FullBlock) {
      cell.symbol = Space;
      cell.background = cell.foreground;
    }
    if (cell.symbol == Space) cell.foreground = -1;
  }
  looks_.emplace(parts, cell);
  return cell;
}

void SymbolGrid::Update(const std::uint8_t* frame, const raster::Rect& changed, std::vector<int>& changedCells) {
  raster::RowSpans rows;
  rows.Add(changed);
  Update(frame, rows, changedCells);
}

void SymbolGrid::Update(const std::uint8_t* frame, const raster::RowSpans& changedRows, std::vector<int>& changedCells) {
  if (changedRows.Empty()) return;
  for (int r = 0; r < rows_; ++r) {
    const raster::Rect rowSource = Source(0, r);
    // The cells of the row that show any pixel of its rows' spans.
    const raster::Rect changed = changedRows.Band(rowSource.y0, rowSource.y1);
    if (changed.Empty()) continue;
    for (int c = 0; c < columns_; ++c) {
      const raster::Rect source = Source(c, r);
      if (source.x1 < changed.x0 || source.x0 > changed.x1) continue;
      std::uint32_t parts = 0;
      for (int p = 0; p < 2 * down_; ++p)
        parts |= std::uint32_t{Strongest(frame, 2 * c + p % 2, down_ * r + p / 2)} << (4 * p);
      const auto index = static_cast<std::size_t>(r * columns_ + c);
      symbols_[index] = Render(parts);
      const Cell& look = texts_[index].symbol != 0 ? texts_[index] : symbols_[index];
      if (!(cells_[index] == look)) {
        cells_[index] = look;
        changedCells.push_back(r * columns_ + c);
      }
    }
  }
}

void SymbolGrid::SetTexts(const std::vector<PlacedText>& texts, std::vector<int>& changedCells) {
  std::vector<Cell> laid(cells_.size());
  for (const PlacedText& text : texts) {
    if (text.row < 0 || text.row >= rows_) continue;
    for (std::size_t i = 0; i < text.text.size(); ++i) {
      const int column = text.column + static_cast<int>(i);
      const auto c = static_cast<unsigned char>(text.text[i]);
      if (column < 0 || column >= columns_ || c == 0) continue;
      Cell& cell = laid[static_cast<std::size_t>(text.row * columns_ + column)];
      // Only what the font draws: anything else shows as the blank it draws as.
      cell.symbol = raster::Inked(static_cast<char>(c)) ? c : Space;
      cell.foreground = cell.symbol == Space ? -1 : Color(text.color);
      cell.background = Color(0);
    }
  }
  for (std::size_t index = 0; index < cells_.size(); ++index) {
    if (laid[index] == texts_[index]) continue;
    texts_[index] = laid[index];
    const Cell& look = laid[index].symbol != 0 ? laid[index] : symbols_[index];
    if (!(cells_[index] == look)) {
      cells_[index] = look;
      changedCells.push_back(static_cast<int>(index));
    }
  }
}

}  // namespace platform::termdisplay

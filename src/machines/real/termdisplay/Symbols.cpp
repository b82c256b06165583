#include "machines/real/termdisplay/Symbols.h"

#include <chafa.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "core/raster/Rgb.h"
#include "core/raster/Shrink.h"
#include "core/raster/TextLog.h"
#include "machines/real/termdisplay/CellTexts.h"
#include "machines/real/termdisplay/TerminalColors.h"

namespace platform::termdisplay {
namespace {

constexpr int CellPixels = 8;  // chafa's pixels a cell, each way
constexpr int QuarterPixels = CellPixels / 2;
constexpr std::uint32_t Space = 0x20;
constexpr std::uint32_t FullBlock = 0x2588;

// Each quarter-block symbol and the one that shows its other colour where it shows
// its first.
constexpr std::array<std::pair<std::uint32_t, std::uint32_t>, 7> Inverses{{
    {0x2580, 0x2584},  // upper half, lower half
    {0x258C, 0x2590},  // left half, right half
    {0x2598, 0x259F},  // upper left quarter, all but it
    {0x259D, 0x2599},  // upper right
    {0x2596, 0x259C},  // lower left
    {0x2597, 0x259B},  // lower right
    {0x259A, 0x259E},  // the two diagonals
}};

// Sextants: U+1FB00 on, one for each set of sixths (bit 2 × row + column) but none,
// all, the left column (a left half block) and the right column (a right half).
constexpr std::uint32_t FirstSextant = 0x1FB00, LastSextant = 0x1FB3B;
constexpr int LeftColumn = 0b010101, RightColumn = 0b101010, AllSixths = 0b111111;
constexpr std::uint32_t LeftHalf = 0x258C, RightHalf = 0x2590;

int SixthsOf(std::uint32_t sextant) {
  int bits = static_cast<int>(sextant - FirstSextant) + 1;
  if (bits >= LeftColumn) ++bits;
  if (bits >= RightColumn) ++bits;
  return bits;
}

std::uint32_t SextantOf(int sixths) {
  if (sixths == LeftColumn) return LeftHalf;
  if (sixths == RightColumn) return RightHalf;
  int index = sixths - 1;
  if (sixths > LeftColumn) --index;
  if (sixths > RightColumn) --index;
  return FirstSextant + static_cast<std::uint32_t>(index);
}

std::uint32_t Inverse(std::uint32_t symbol) {
  for (const auto& [a, b] : Inverses) {
    if (symbol == a) return b;
    if (symbol == b) return a;
  }
  if (symbol >= FirstSextant && symbol <= LastSextant) return SextantOf(AllSixths ^ SixthsOf(symbol));
  return 0;
}

void AppendUtf8(std::string& out, std::uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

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
      cell.symbol = c > Space && c < 0x7F ? c : Space;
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

namespace {

// A control sequence with one count, left out when it is 1.
void AppendCsi(std::string& out, int count, char final) {
  out += "\x1b[";
  if (count != 1) out += std::to_string(count);
  out += final;
}

}  // namespace

void AppendMove(std::string& out, int row, int column, int r, int c) {
  if (row == r && column == c) return;
  std::string best = "\x1b[" + std::to_string(r + 1);
  if (c > 0) best += ';' + std::to_string(c + 1);
  best += 'H';
  if (row >= 0) {
    std::string steps;
    if (r != row) AppendCsi(steps, std::abs(r - row), r > row ? 'B' : 'A');
    if (column < 0) AppendCsi(steps, c + 1, 'G');
    else if (c != column) AppendCsi(steps, std::abs(c - column), c > column ? 'C' : 'D');
    if (steps.size() < best.size()) best = steps;
  }
  out += best;
}

namespace {

// A cell as it goes out: its symbol and the colours it needs (-1: none).
struct Stroke {
  std::uint32_t symbol;
  std::int32_t foreground, background;
};

// The cell as the grid rendered it (a space takes no foreground), or inverted:
// whichever needs fewer colour changes from what the terminal draws with.
Stroke StrokeOf(const Cell& cell, const Pen& pen) {
  Stroke stroke{cell.symbol == 0 ? Space : cell.symbol, cell.foreground, cell.background};
  auto cost = [&pen](std::int32_t f, std::int32_t b) {
    return (f >= 0 && f != pen.foreground ? 1 : 0) + (b >= 0 && b != pen.background ? 1 : 0);
  };
  const std::uint32_t inverse = stroke.symbol == Space ? 0 : Inverse(stroke.symbol);
  if (inverse != 0 && cost(stroke.background, stroke.foreground) < cost(stroke.foreground, stroke.background)) {
    stroke.symbol = inverse;
    std::swap(stroke.foreground, stroke.background);
  }
  return stroke;
}

bool NeedsNoColours(const Stroke& stroke, const Pen& pen) {
  return (stroke.foreground < 0 || stroke.foreground == pen.foreground) &&
         (stroke.background < 0 || stroke.background == pen.background);
}

// The most cells passed over by writing them again rather than stepping over them.
constexpr int MaxRewritten = 3;

// The cells in the order they go out: a cursor move costs less than a change of
// colour, so the cells go in runs that each need no colour change, in screen order
// within a run. Each run takes the colours that draw the most of the cells left (a
// symbol's two either way round, as it or its inverse; a blank needs only its
// background), starting from the terminal's.
std::vector<int> InPenOrder(const SymbolGrid& grid, const std::vector<int>& cells, Pen pen) {
  std::vector<int> ordered, left(cells);
  ordered.reserve(cells.size());
  std::vector<Pen> candidates;
  while (!left.empty()) {
    candidates.assign(1, pen);
    for (int index : left) {
      const Stroke stroke = StrokeOf(grid.At(index), pen);
      if (stroke.foreground < 0) {
        candidates.push_back({pen.foreground, stroke.background});
        continue;
      }
      candidates.push_back({stroke.foreground, stroke.background});
      if (Inverse(stroke.symbol) != 0) candidates.push_back({stroke.background, stroke.foreground});
    }
    std::sort(candidates.begin(), candidates.end(), [](const Pen& a, const Pen& b) {
      return std::pair(a.foreground, a.background) < std::pair(b.foreground, b.background);
    });
    candidates.erase(std::unique(candidates.begin(), candidates.end(),
                                 [](const Pen& a, const Pen& b) {
                                   return a.foreground == b.foreground && a.background == b.background;
                                 }),
                     candidates.end());
    std::size_t best = 0, bestCount = 0;
    for (std::size_t k = 0; k < candidates.size(); ++k) {
      std::size_t count = 0;
      for (int index : left) count += NeedsNoColours(StrokeOf(grid.At(index), candidates[k]), candidates[k]) ? 1 : 0;
      // A tie goes to the colours the terminal has.
      const bool same = candidates[k].foreground == pen.foreground && candidates[k].background == pen.background;
      if (count > bestCount || (count == bestCount && count > 0 && same)) best = k, bestCount = count;
    }
    if (bestCount == 0) {
      // Nothing the candidates draw as they are: the rest in screen order.
      ordered.insert(ordered.end(), left.begin(), left.end());
      break;
    }
    pen = candidates[best];
    std::size_t kept = 0;
    for (int index : left) {
      if (NeedsNoColours(StrokeOf(grid.At(index), pen), pen)) ordered.push_back(index);
      else left[kept++] = index;
    }
    left.resize(kept);
  }
  return ordered;
}

}  // namespace

void AppendCells(std::string& out, const SymbolGrid& grid, const std::vector<int>& cells, Pen& pen) {
  const Colors colors = grid.ColorMode();
  int row = -1, column = -1;
  std::string move, over;
  for (int index : InPenOrder(grid, cells, pen)) {
    const int r = index / grid.Columns(), c = index % grid.Columns();
    move.clear();
    AppendMove(move, row, column, r, c);
    // A few cells along the row that need no other colours go out again in place of
    // the step over them, where that is shorter (a blank is one byte, a step three).
    bool rewrite = r == row && column >= 0 && c > column && c - column <= MaxRewritten;
    over.clear();
    for (int k = column; rewrite && k < c; ++k) {
      const Stroke passed = StrokeOf(grid.At(r * grid.Columns() + k), pen);
      rewrite = NeedsNoColours(passed, pen);
      AppendUtf8(over, passed.symbol);
    }
    out += rewrite && over.size() < move.size() ? over : move;

    const Stroke stroke = StrokeOf(grid.At(index), pen);
    std::string sgr;
    if (stroke.foreground >= 0 && stroke.foreground != pen.foreground) {
      sgr = ColorCode(colors, false, stroke.foreground);
      pen.foreground = stroke.foreground;
    }
    if (stroke.background >= 0 && stroke.background != pen.background) {
      if (!sgr.empty()) sgr += ';';
      sgr += ColorCode(colors, true, stroke.background);
      pen.background = stroke.background;
    }
    if (!sgr.empty()) out += "\x1b[" + sgr + 'm';
    AppendUtf8(out, stroke.symbol);
    row = r;
    // Past the grid's last column the terminal may hold the cursor on that column.
    column = c + 1 < grid.Columns() ? c + 1 : -1;
  }
}

namespace {

class SymbolsEncoder final : public Encoder {
 public:
  explicit SymbolsEncoder(const Choice& choice)
      : colors_(choice.colors), blocks_(choice.blocks),
        symbolFrame_(static_cast<std::size_t>(raster::Width) * raster::Height, 0) {}

  void Draw(std::string& out, const std::uint8_t* frame, const raster::TextLog& log,
            const raster::RowSpans& changed, bool whole, const Layout& layout) override {
    if (!grid_ || grid_->Columns() != layout.columns || grid_->Rows() != layout.rows) {
      grid_ = std::make_unique<SymbolGrid>(layout.columns, layout.rows, colors_, blocks_);
      placed_.clear();
    } else if (whole) {
      grid_->Forget();
      placed_.clear();
    }
    // The symbols show the picture without the texts' glyphs, which the texts'
    // characters stand for; where a text comes or goes (or changes) they show it anew.
    area_ = changed;
    std::vector<raster::TextRun> texts = raster::StandingTexts(log, frame);
    if (texts != texts_) {
      for (const std::vector<raster::TextRun>* list : {&texts_, &texts})
        for (const raster::TextRun& text : *list) {
          const raster::Rect box = raster::GlyphBox(text);
          if (!box.Empty()) area_.Add(box);
        }
      texts_ = std::move(texts);
    }
    const raster::Rect& area = area_.Box();
    if (area.Empty()) return;
    // Only the rows' spans change: the rest of the symbols' picture is as it was.
    for (int y = area.y0; y <= area.y1; ++y) {
      if (area_.Left(y) > area_.Right(y)) continue;
      const std::size_t at = static_cast<std::size_t>(y) * raster::Width + static_cast<std::size_t>(area_.Left(y));
      std::memcpy(symbolFrame_.data() + at, frame + at, static_cast<std::size_t>(area_.Right(y) - area_.Left(y) + 1));
    }
    // Only the rows copied afresh hold glyphs still to erase.
    raster::EraseTexts(symbolFrame_.data(), texts_, area.y0, area.y1);
    cells_.clear();
    grid_->Update(symbolFrame_.data(), area_, cells_);
    std::vector<PlacedText> placed = PlaceTexts(texts_, layout.columns, layout.rows);
    if (placed != placed_) {
      grid_->SetTexts(placed, cells_);
      placed_ = std::move(placed);
    }
    std::sort(cells_.begin(), cells_.end());
    cells_.erase(std::unique(cells_.begin(), cells_.end()), cells_.end());
    AppendCells(out, *grid_, cells_, pen_);
  }

  void ForgetColors() override { pen_ = {}; }

 private:
  Colors colors_;
  Blocks blocks_;
  std::unique_ptr<SymbolGrid> grid_;
  std::vector<int> cells_;
  std::vector<std::uint8_t> symbolFrame_;  // the picture as the symbols show it: no texts
  raster::RowSpans area_;                  // the part of it drawn afresh
  std::vector<raster::TextRun> texts_;     // standing in the picture as last drawn
  std::vector<PlacedText> placed_;         // laid over the symbols
  Pen pen_;
};

std::unique_ptr<Encoder> MakeEncoder(const Choice& choice) { return std::make_unique<SymbolsEncoder>(choice); }

bool Always(const Environment&, const Answers&) { return true; }

}  // namespace

const TerminalMode SymbolsMode{false, Always, MakeEncoder};

const TerminalMode QuartersMode{false, Always, [](const Choice& choice) {
                                  Choice quarters = choice;
                                  if (quarters.blocks != Blocks::None) quarters.blocks = Blocks::Quarters;
                                  return MakeEncoder(quarters);
                                }};

std::unique_ptr<Display> OpenSymbols(bool named) { return OpenMode(SymbolsMode, named); }
std::unique_ptr<Display> OpenQuarters(bool named) { return OpenMode(QuartersMode, named); }

}  // namespace platform::termdisplay

#include "machines/real/termdisplay/Symbols.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "core/raster/TextLog.h"
#include "machines/real/termdisplay/CellWriter.h"
#include "machines/real/termdisplay/SymbolGrid.h"

namespace platform::termdisplay {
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
    raster::TakeStandingTexts(texts_, log, frame, area_);
    if (area_.Empty()) return;
    // Only the rows' spans change: the rest of the symbols' picture is as it was.
    raster::CopyWithoutTexts(symbolFrame_.data(), frame, area_, texts_);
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

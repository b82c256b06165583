#include "platform/termdisplay/TermDisplay.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/Screen.h"
#include "platform/raster/TextLog.h"
#include "platform/raster/Rgb.h"
#include "platform/terminal/Terminal.h"
#include "platform/termdisplay/Kitty.h"
#include "platform/termdisplay/Layout.h"
#include "platform/termdisplay/Probe.h"
#include "platform/termdisplay/Sixel.h"
#include "platform/termdisplay/Symbols.h"

namespace platform::termdisplay {
namespace {

constexpr std::uint32_t KittyImageId = 1852667;  // ours alone, one image for the run
constexpr int FramesASecond = 30;
// A kitty-protocol terminal without frame edits takes the whole picture every frame:
// fewer of them keep the stream near what the others cost.
constexpr int WholeFramesASecond = 6;

struct Probed {
  Environment environment;
  Answers answers;
};

class TerminalDisplay final : public Display {
 public:
  TerminalDisplay(const Choice& choice, const TerminalSize& size)
      : choice_(choice), size_(size), symbolFrame_(static_cast<std::size_t>(raster::Width) * raster::Height, 0) {
    Arrange();
  }

  ~TerminalDisplay() override {
    // The picture stays; the cursor comes back below it.
    terminal::Write(released_ ? std::string("\x1b[?25h") : Below());
  }

  void Show(const std::uint8_t* frame, const raster::Rect& changed) override {
    if (changed.Empty()) return;
    frame_ = frame;
    const bool whole = !drawn_;
    drawn_ = true;
    if (!suspended_) Draw(whole ? raster::Rect::Screen() : changed, whole);
  }

  void Pump() override {
    if (!terminal::TakeResized()) return;
    TerminalSize size = ReadSize(Answers{});
    if (size.cellWidth <= 0 || size.cellHeight <= 0) {
      size.cellWidth = size_.cellWidth;
      size.cellHeight = size_.cellHeight;
    }
    size_ = size;
    Arrange();
    if (drawn_ && !suspended_) Draw(raster::Rect::Screen(), true);
  }

  int FramesPerSecond() const override {
    return layout_.mode == Mode::Kitty && !choice_.frameEdits ? WholeFramesASecond : FramesASecond;
  }
  int MaxSleepMs() const override { return -1; }

  void ReleaseConsole() override {
    if (released_) return;
    released_ = true;
    terminal::Write(Below());
  }

  void Suspend() override {
    suspended_ = true;
    terminal::Write(Below());
  }

  void Resume() override {
    suspended_ = false;
    if (drawn_) Draw(raster::Rect::Screen(), true);
  }

 private:
  // Colours off, the cursor at the start of the row below the picture, shown.
  std::string Below() {
    pen_ = {};
    return "\x1b[0m\x1b[" + std::to_string(layout_.consoleRow) + ";1H\x1b[?25h";
  }

  void Arrange() {
    layout_ = termdisplay::Arrange(choice_.mode, size_);
    if (layout_.mode != Mode::Symbols) {
      grid_.reset();
    } else if (!grid_ || grid_->Columns() != layout_.columns || grid_->Rows() != layout_.rows) {
      grid_ = std::make_unique<SymbolGrid>(layout_.columns, layout_.rows, choice_.colors, choice_.blocks);
    }
  }

  void Draw(const raster::Rect& area, bool whole) {
    std::string out = "\x1b[?2026h";
    if (released_) {
      out += "\x1b" "7";  // the console's cursor (and colours) stay as they are
      pen_ = {};
    }
    if (whole) {
      pen_ = {};
      // As the switch to graphics blanked the PC's screen.
      out += "\x1b[0m\x1b[H\x1b[2J";
      if (!released_) out += "\x1b[?25l";
      if (grid_) grid_->Forget();
      placed_.clear();
    }
    switch (layout_.mode) {
      case Mode::Kitty: DrawKitty(out, area, whole); break;
      case Mode::Sixel: DrawSixel(out, area); break;
      case Mode::Symbols: DrawSymbols(out, area); break;
    }
    if (released_) out += "\x1b" "8";
    out += "\x1b[?2026l";
    terminal::Write(out);
  }

  // The shown pixels of `shown` as RGB, row by row.
  const std::uint8_t* Rgb(const raster::Rect& shown) {
    const int w = shown.x1 - shown.x0 + 1, h = shown.y1 - shown.y0 + 1;
    rgb_.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3);
    std::uint8_t* out = rgb_.data();
    for (int y = shown.y0; y <= shown.y1; ++y) {
      const std::uint8_t* row = frame_ + static_cast<std::size_t>(y * layout_.scale) * raster::Width;
      for (int x = shown.x0; x <= shown.x1; ++x) out = raster::PutRgb(out, row[x * layout_.scale]);
    }
    return rgb_.data();
  }

  void DrawKitty(std::string& out, const raster::Rect& area, bool whole) {
    if (whole || !choice_.frameEdits) {
      const raster::Rect all{0, 0, layout_.width - 1, layout_.height - 1};
      out += "\x1b[H";
      AppendKittyTransmit(out, KittyImageId, Rgb(all), layout_.width, layout_.height);
      return;
    }
    const raster::Rect shown = Shown(area, layout_);
    if (shown.Empty()) return;
    AppendKittyFrameEdit(out, KittyImageId, shown.x0, shown.y0, Rgb(shown), shown.x1 - shown.x0 + 1,
                         shown.y1 - shown.y0 + 1);
  }

  void DrawSixel(std::string& out, const raster::Rect& area) {
    const raster::Rect patch = RoundToCells(Shown(area, layout_), layout_);
    if (patch.Empty()) return;
    const int column0 = patch.x0 / layout_.cellWidth, row0 = patch.y0 / layout_.cellHeight;
    const int w = patch.x1 - patch.x0 + 1, h = patch.y1 - patch.y0 + 1;
    const std::uint8_t* pixels = nullptr;
    int stride = raster::Width;
    if (layout_.scale == 1) {
      pixels = frame_ + static_cast<std::size_t>(patch.y0) * raster::Width + patch.x0;
    } else {
      scaled_.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          scaled_[static_cast<std::size_t>(y * w + x)] =
              frame_[static_cast<std::size_t>((patch.y0 + y) * layout_.scale) * raster::Width +
                     static_cast<std::size_t>((patch.x0 + x) * layout_.scale)];
      pixels = scaled_.data();
      stride = w;
    }
    out += "\x1b[" + std::to_string(row0 + 1) + ';' + std::to_string(column0 + 1) + 'H';
    AppendSixel(out, pixels, w, h, stride);
  }

  // The texts of the graphics service that stand in the picture as last shown.
  std::vector<PictureText> StandingTexts() const {
    std::vector<PictureText> standing;
    for (const raster::TextRun& run : screen::Texts().Runs()) {
      PictureText text{run.x, run.y, run.color, run.text};
      bool seen = false;
      for (std::size_t i = 0; i < text.text.size(); ++i) {
        if (!raster::GlyphStands(frame_, GlyphX(run.x, i), run.y, run.text[i], run.color)) {
          text.text[i] = '\0';
        } else if (run.text[i] > ' ' && run.text[i] < 0x7F) {
          seen = true;
        }
      }
      if (seen) standing.push_back(std::move(text));
    }
    return standing;
  }

  static int GlyphX(int x, std::size_t i) { return x + 8 * static_cast<int>(i); }

  // The symbols show the picture without the texts' glyphs, which the texts' characters
  // stand for; where a text comes or goes (or changes) they show it anew.
  void DrawSymbols(std::string& out, raster::Rect area) {
    std::vector<PictureText> texts = StandingTexts();
    if (texts != texts_) {
      for (const std::vector<PictureText>* list : {&texts_, &texts})
        for (const PictureText& text : *list) {
          area.Add(std::max(text.x, 0), std::clamp(text.y, 0, raster::Height - 1));
          area.Add(std::clamp(GlyphX(text.x, text.text.size()) - 1, 0, raster::Width - 1),
                   std::clamp(text.y + 7, 0, raster::Height - 1));
        }
      texts_ = std::move(texts);
    }
    if (area.Empty()) return;
    for (int y = area.y0; y <= area.y1; ++y) {
      const std::size_t at = static_cast<std::size_t>(y) * raster::Width;
      std::memcpy(symbolFrame_.data() + at, frame_ + at, raster::Width);
    }
    for (const PictureText& text : texts_)
      for (std::size_t i = 0; i < text.text.size(); ++i)
        if (text.text[i] != '\0') raster::EraseGlyph(symbolFrame_.data(), GlyphX(text.x, i), text.y, text.text[i]);
    cells_.clear();
    grid_->Update(symbolFrame_.data(), area, cells_);
    std::vector<PlacedText> placed = PlaceTexts(texts_, layout_.columns, layout_.rows);
    if (placed != placed_) {
      grid_->SetTexts(placed, cells_);
      placed_ = std::move(placed);
    }
    std::sort(cells_.begin(), cells_.end());
    cells_.erase(std::unique(cells_.begin(), cells_.end()), cells_.end());
    AppendCells(out, *grid_, cells_, pen_);
  }

  Choice choice_;
  TerminalSize size_;
  Layout layout_;
  const std::uint8_t* frame_ = nullptr;  // the presenter's last frame, kept by it
  std::unique_ptr<SymbolGrid> grid_;
  std::vector<int> cells_;
  std::vector<std::uint8_t> symbolFrame_;  // the picture as the symbols show it: no texts
  std::vector<PictureText> texts_;         // standing in the picture as last drawn
  std::vector<PlacedText> placed_;         // laid over the symbols
  Pen pen_;
  std::vector<std::uint8_t> rgb_, scaled_;
  bool drawn_ = false;
  bool released_ = false;
  bool suspended_ = false;
};

// What the terminal said of itself: asked once a run, by the first terminal entry of
// the display table that is tried. Empty when the terminal cannot be a display.
const std::optional<Probed>& Probe() {
  static const std::optional<Probed> probed = []() -> std::optional<Probed> {
    if (!TerminalUsable()) return std::nullopt;
    Environment environment = ReadEnvironment();
    return Probed{environment, Ask(MayAskGraphics(environment), !DriverKnowsPixels())};
  }();
  return probed;
}

std::unique_ptr<Display> Open(Mode mode, bool named, bool quarters = false) {
  const std::optional<Probed>& probed = Probe();
  if (!probed || (!named && !Takes(mode, probed->environment, probed->answers))) return nullptr;
  Choice choice = Configure(mode, probed->environment);
  if (quarters) choice.blocks = Blocks::Quarters;
  return std::make_unique<TerminalDisplay>(choice, ReadSize(probed->answers));
}

}  // namespace

std::unique_ptr<Display> OpenKitty(bool named) { return Open(Mode::Kitty, named); }
std::unique_ptr<Display> OpenSixel(bool named) { return Open(Mode::Sixel, named); }
std::unique_ptr<Display> OpenSymbols(bool named) { return Open(Mode::Symbols, named); }
std::unique_ptr<Display> OpenQuarters(bool named) { return Open(Mode::Symbols, named, true); }

}  // namespace platform::termdisplay

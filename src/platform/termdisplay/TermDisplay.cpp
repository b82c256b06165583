#include "platform/termdisplay/TermDisplay.h"

#include <cstring>
#include <string>
#include <vector>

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

class TerminalDisplay final : public Display {
 public:
  TerminalDisplay(const Choice& choice, const TerminalSize& size)
      : choice_(choice), size_(size), frame_(static_cast<std::size_t>(raster::Width) * raster::Height, 0) {
    Arrange();
  }

  ~TerminalDisplay() override {
    // The picture stays; the cursor comes back below it.
    terminal::Write(released_ ? std::string("\x1b[?25h") : Below());
  }

  void Show(const std::uint8_t* frame, const raster::Rect& changed) override {
    if (changed.Empty()) return;
    for (int y = changed.y0; y <= changed.y1; ++y) {
      const std::size_t at = static_cast<std::size_t>(y) * raster::Width;
      std::memcpy(frame_.data() + at, frame + at, raster::Width);
    }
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
    std::size_t at = 0;
    for (int y = shown.y0; y <= shown.y1; ++y) {
      const std::uint8_t* row = frame_.data() + static_cast<std::size_t>(y * layout_.scale) * raster::Width;
      for (int x = shown.x0; x <= shown.x1; ++x) {
        const std::uint32_t c = raster::Palette[row[x * layout_.scale] & 15];
        rgb_[at++] = static_cast<std::uint8_t>(c >> 16);
        rgb_[at++] = static_cast<std::uint8_t>(c >> 8);
        rgb_[at++] = static_cast<std::uint8_t>(c);
      }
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
      pixels = frame_.data() + static_cast<std::size_t>(patch.y0) * raster::Width + patch.x0;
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

  void DrawSymbols(std::string& out, const raster::Rect& area) {
    cells_.clear();
    grid_->Update(frame_.data(), area, cells_);
    AppendCells(out, *grid_, cells_, pen_);
  }

  Choice choice_;
  TerminalSize size_;
  Layout layout_;
  std::vector<std::uint8_t> frame_;  // the picture as last shown
  std::unique_ptr<SymbolGrid> grid_;
  std::vector<int> cells_;
  Pen pen_;
  std::vector<std::uint8_t> rgb_, scaled_;
  bool drawn_ = false;
  bool released_ = false;
  bool suspended_ = false;
};

}  // namespace

std::unique_ptr<Display> Open() {
  if (!TerminalUsable()) return nullptr;
  const Environment environment = ReadEnvironment();
  const Answers answers = Ask(MayAskGraphics(environment), !DriverKnowsPixels());
  return std::make_unique<TerminalDisplay>(Choose(environment, answers), ReadSize(answers));
}

}  // namespace platform::termdisplay

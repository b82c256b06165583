#include "machines/real/termdisplay/TermDisplay.h"

#include <optional>
#include <string>
#include <vector>

#include "machines/real/termdisplay/Probe.h"
#include "machines/real/termdisplay/Symbols.h"
#include "machines/real/terminal/Terminal.h"

namespace platform::termdisplay {
namespace {

struct Probed {
  Environment environment;
  Answers answers;
};

class TerminalDisplay final : public Display, private EventSource {
 public:
  TerminalDisplay(const TerminalMode& mode, const Choice& choice, const TerminalSize& size)
      : mode_(mode), choice_(choice), size_(size), encoder_(mode.encoder(choice)) {
    Arrange();
  }

  ~TerminalDisplay() override {
    // The picture stays, where it is the cells' own; the cursor comes back below it.
    terminal::Write(Removed() + (released_ ? std::string("\x1b[?25h") : Below()));
  }

  void Show(const std::uint8_t* frame, const raster::RowSpans& changed,
            const raster::TextLog& texts) override {
    if (changed.Empty()) return;
    frame_ = frame;
    texts_ = &texts;
    const bool whole = !drawn_;
    drawn_ = true;
    if (suspended_) return;
    if (whole || missedWhole_) {
      DrawWhole();
      return;
    }
    missed_.Add(changed);
    Draw(missed_, false);
  }

  // A resize of the terminal: the picture laid out again and drawn whole.
  EventSource* Events() override { return this; }
  std::vector<input::KeyAction> Pump(bool /*fdQuiet*/) override {
    if (!terminal::TakeResized()) return {};
    TerminalSize size = ReadSize(Answers{});
    if (size.cellWidth <= 0 || size.cellHeight <= 0) {
      size.cellWidth = size_.cellWidth;
      size.cellHeight = size_.cellHeight;
    }
    size_ = size;
    Arrange();
    if (drawn_ && !suspended_) DrawWhole();
    return {};
  }

  int FramesPerSecond() const override { return Current().FramesPerSecond(); }
  bool FramesOnTheClock() const override { return true; }
  int MaxSleepMs() const override { return -1; }
  // The terminal hung up, or its output failed for good: the frames go nowhere, and its
  // keys are gone with it.
  bool Lost() const override { return terminal::OutputGone(); }

  void ReleaseConsole() override {
    if (released_) return;
    released_ = true;
    terminal::Write(Below());
  }

  void Suspend() override {
    suspended_ = true;
    terminal::Write(Removed() + Below());
  }

  void Resume() override {
    suspended_ = false;
    if (drawn_) DrawWhole();
  }

 private:
  // The encoder for the layout: the mode's own, or symbols where a pixel mode's
  // picture does not fit even shrunk.
  Encoder& Current() const { return layout_.pixels || !mode_.pixels ? *encoder_ : *symbols_; }

  // Colours off, the cursor at the start of the row below the picture, shown.
  std::string Below() {
    Current().ForgetColors();
    return "\x1b[0m\x1b[" + std::to_string(layout_.consoleRow) + ";1H\x1b[?25h";
  }

  // What takes off a picture the terminal keeps apart from the text; the cursor and
  // the colours stay as they were.
  std::string Removed() {
    std::string out;
    Current().Remove(out);
    if (out.empty()) return out;
    Current().ForgetColors();
    // ESC 7 and ESC 8: the cursor saved and restored.
    return "\0337" + out + "\0338";
  }

  void Arrange() {
    layout_ = termdisplay::Arrange(mode_.pixels, size_);
    if (!layout_.pixels && mode_.pixels && !symbols_) symbols_ = SymbolsMode.encoder(choice_);
  }

  void DrawWhole() { Draw(raster::RowSpans::Screen(), true); }

  // While the terminal has not taken the frame before, this one is dropped: what it
  // changed is drawn with the next that goes out.
  void Draw(const raster::RowSpans& area, bool whole) {
    if (terminal::FramePending()) {
      missedWhole_ = missedWhole_ || whole;
      return;
    }
    Encoder& encoder = Current();
    std::string out = "\x1b[?2026h";
    if (released_) {
      out += "\x1b" "7";  // the console's cursor (and colours) stay as they are
      encoder.ForgetColors();
    }
    if (whole) {
      encoder.ForgetColors();
      // As the switch to graphics blanked the PC's screen.
      out += "\x1b[0m\x1b[H\x1b[2J";
      if (!released_) out += "\x1b[?25l";
    }
    encoder.Draw(out, frame_, *texts_, area, whole, layout_);
    if (released_) out += "\x1b" "8";
    out += "\x1b[?2026l";
    missed_.Clear();
    missedWhole_ = false;
    terminal::WriteFrame(out);
  }

  const TerminalMode& mode_;
  Choice choice_;
  TerminalSize size_;
  Layout layout_;
  const std::uint8_t* frame_ = nullptr;  // the presenter's last frame, kept by it
  const raster::TextLog* texts_ = nullptr;  // the presenter's texts, kept by it
  std::unique_ptr<Encoder> encoder_;
  std::unique_ptr<Encoder> symbols_;  // made when a pixel mode gives way to symbols
  raster::RowSpans missed_;  // changed in frames dropped while the terminal did not read
  bool missedWhole_ = false;  // and whether one of them was to be drawn whole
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

}  // namespace

std::unique_ptr<Display> OpenMode(const TerminalMode& mode, bool named) {
  const std::optional<Probed>& probed = Probe();
  if (!probed || (!named && !mode.takes(probed->environment, probed->answers))) return nullptr;
  return std::make_unique<TerminalDisplay>(mode, Configure(probed->environment), ReadSize(probed->answers));
}

}  // namespace platform::termdisplay

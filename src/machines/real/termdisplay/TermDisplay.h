#pragma once
// The terminal itself as the display, for when there is no graphical one (over SSH, in
// a container, on a console): the picture at the top-left of the screen, the console's
// row below it. Each frame goes in one write wrapped in synchronized output, and only
// what changed since the frame before is sent.
//
// It has a mode for each way a terminal can show pictures, each one entry of the
// display table and one file. A mode says whether the terminal takes it and brings
// the encoder that draws frames its way; the display does the rest.

#include <cstdint>
#include <memory>
#include <string>

#include "core/raster/Framebuffer.h"
#include "devices/Display.h"
#include "machines/real/termdisplay/Detect.h"
#include "machines/real/termdisplay/PictureLayout.h"

namespace platform::termdisplay {

// How one mode draws the picture.
class Encoder {
 public:
  virtual ~Encoder() = default;

  // Appends what shows the part `area` of `frame` (the presenter's 640 × 480 palette
  // indices, `area` the spans of the rows that changed) laid out as `layout`, with the
  // `texts` drawn on it (see Display::Show). `whole`: the screen was just cleared, and
  // all of the picture is drawn afresh.
  virtual void Draw(std::string& out, const std::uint8_t* frame, const raster::TextLog& texts,
                    const raster::RowSpans& area, bool whole, const Layout& layout) = 0;

  // The most frames a second worth sending.
  virtual int FramesPerSecond() const { return 30; }

  // The terminal's colours were set behind the encoder's back (reset, or saved and
  // restored with the cursor).
  virtual void ForgetColors() {}

  // Appends what takes its picture off the terminal, at the end and on a suspend, where
  // the terminal keeps it apart from the text and it would outlive the cells it was
  // drawn on once the shell writes over them and scrolls (kitty's images). The next
  // Draw is `whole`. Nothing for a picture that is the cells' own.
  virtual void Remove(std::string& /*out*/) {}
};

struct TerminalMode {
  bool pixels;  // the picture laid out in the terminal's pixels; else in its cells
  // Whether the terminal takes this mode, by what it says of itself.
  bool (*takes)(const Environment& environment, const Answers& answers);
  std::unique_ptr<Encoder> (*encoder)(const Choice& choice);
};

// What each mode's entry in the display table opens: the terminal display in `mode`.
// nullptr unless standard output is a terminal and TERM is set and not "dumb", and
// (unless `named`) the terminal takes the mode. The first entry tried asks the terminal
// what it can do, waiting 100 ms at most; the others go by the same answers.
std::unique_ptr<Display> OpenMode(const TerminalMode& mode, bool named);

}  // namespace platform::termdisplay

#pragma once
// The screen's texts as the terminal's characters over a pixel picture shown below
// 1:1, where the picture's own 8 × 8 glyphs would be too small to read: the texts the
// graphics service noted that still stand in the frame, their glyphs taken out of the
// picture, each laid on the cells nearest its place by the rule the symbols display
// lays its texts by (PlaceTexts), in its colour on black. A text with a rectangle drawn
// round it (the clock's panel, the date's box) goes inside that box; where the box is
// too small for the characters, its outline is moved out in the picture to clear them,
// so no line of it runs through a text.

#include <cstdint>
#include <string>
#include <vector>

#include "core/raster/Framebuffer.h"
#include "machines/real/termdisplay/Detect.h"
#include "machines/real/termdisplay/PictureLayout.h"

namespace platform::termdisplay {

class CellTexts {
 public:
  explicit CellTexts(Colors colors);

  // Before a pixel mode draws the part `area` of `frame` laid out as `layout`: below
  // 1:1, takes those of `texts` that stand in the frame, grows `area` by where texts came,
  // went or changed (their glyphs, and the pixels under the cells their characters
  // took or take), and appends what blanks the cells whose characters went, to be
  // drawn over by the picture. Returns the picture to draw: the frame without the
  // texts' glyphs, or at 1:1 the frame itself. `whole`: the screen was just cleared.
  const std::uint8_t* Before(std::string& out, const std::uint8_t* frame, const raster::TextLog& texts,
                             raster::Rect& area, bool whole, const Layout& layout);

  // After the picture's pixels `shown` (of the shown picture) are drawn: below 1:1,
  // appends the characters of the texts on any of their cells, each text whole.
  void After(std::string& out, const raster::Rect& shown, const Layout& layout) const;

  // Appends what blanks the cells of the texts' characters, for when the picture is
  // taken off the terminal; the next Before is `whole`.
  void Blank(std::string& out) const;

 private:
  void Take(const std::uint8_t* frame, const raster::TextLog& texts, raster::Rect& area, bool whole,
            const Layout& layout);
  raster::Rect CellsOf(const PlacedText& text) const;
  void DrawBoxes(int y0, int y1);

  // A box whose outline is moved out: the rectangle of its lines as drawn and as moved.
  struct MovedBox {
    raster::Rect drawn, moved;
    std::uint8_t color;
    bool operator==(const MovedBox& other) const;
  };

  Colors colors_;
  Layout layout_;
  std::vector<std::uint8_t> picture_;
  std::vector<raster::TextRun> texts_;   // standing in the frame
  std::vector<PlacedText> placed_;   // on the cells
  std::vector<raster::Rect> gone_;   // cells of characters that went
  std::vector<MovedBox> moved_;
};

}  // namespace platform::termdisplay

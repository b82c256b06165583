#pragma once
// What text was written where: the graphics service notes each text it draws, so that
// a display that has characters of its own (the terminal) can show the texts as
// characters. Pure bookkeeping; whether a noted text still stands in the picture is
// read from the pixels (GlyphStands), so anything drawn over it or wiping it ends it.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/raster/Framebuffer.h"

namespace platform::raster {

// Whether the font draws `c` with ink: printable ASCII but the blank.
constexpr bool Inked(char c) { return c > ' ' && c < 0x7F; }

// A text drawn, or one that stands in the picture (StandingTexts: a character that no
// longer stands is '\0').
struct TextRun {
  int x = 0, y = 0;  // top-left corner of the first 8 × 8 cell
  std::uint8_t color = 15;
  std::string text;
  bool operator==(const TextRun&) const = default;
};

class TextLog {
 public:
  // The most texts kept; past it the oldest is forgotten.
  static constexpr std::size_t MaxRuns = 256;

  // Called after a text is drawn. Earlier texts whose cells it overlaps are forgotten:
  // it lies on top of them. A text with no cell on the screen is not kept.
  void Add(int x, int y, std::string_view text, std::uint8_t color);

  // Called when the screen is cleared.
  void Clear() { runs_.clear(); }

  // Oldest first.
  const std::vector<TextRun>& Runs() const { return runs_; }

 private:
  std::vector<TextRun> runs_;
};

// Whether character `c`, drawn in `color` in the cell whose top-left corner is (x, y),
// still stands in `pixels` (640 × 480 palette indices): each pixel of its glyph in
// that colour and every other pixel of the cell in another one. A cell that is not
// wholly on the screen does not stand; a blank stands while nothing in its colour
// covers its cell.
bool GlyphStands(const std::uint8_t* pixels, int x, int y, char c, std::uint8_t color);

// Sets the pixels of the glyph of `c` in the cell at (x, y) to black, those on the
// screen.
void EraseGlyph(std::uint8_t* pixels, int x, int y, char c);

// The 8 × 8 cells of `text`'s glyphs, as much of them as is on the screen.
Rect GlyphBox(const TextRun& text);

// Erases the glyphs of `texts` that still stand (those not '\0') from `pixels`, for
// the texts that reach into rows y0 to y1.
void EraseTexts(std::uint8_t* pixels, const std::vector<TextRun>& texts, int y0, int y1);

// The texts of `log` that still stand in `pixels`, oldest first: each character that
// no longer stands is '\0', and a text with no printable character standing is left out.
std::vector<TextRun> StandingTexts(const TextLog& log, const std::uint8_t* pixels);

// Takes the texts of `log` that stand in `pixels` as `standing`. Where they differ
// from those it held, adds the glyph boxes of both, the texts that went and those
// that came, to `area` and returns true.
bool TakeStandingTexts(std::vector<TextRun>& standing, const TextLog& log, const std::uint8_t* pixels,
                       RowSpans& area);

// Copies the rows' spans `area` of `frame` into `picture` (both 640 × 480 palette
// indices) and erases the glyphs of `texts` there: the picture as it shows without
// its texts, brought up to date where it changed.
void CopyWithoutTexts(std::uint8_t* picture, const std::uint8_t* frame, const RowSpans& area,
                      const std::vector<TextRun>& texts);

}  // namespace platform::raster

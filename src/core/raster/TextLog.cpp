#include "core/raster/TextLog.h"

#include <algorithm>

#include "core/raster/Font8x8.h"

namespace raster {
namespace {

constexpr std::int64_t Cell = 8;

// The rows of the glyph of `c`; a blank's for a character the font lacks.
const std::array<std::uint8_t, 8>& Glyph(char c) {
  const auto code = static_cast<unsigned char>(c);
  return Font8x8[code >= FirstGlyph && code <= LastGlyph ? code - FirstGlyph : 0];
}

struct Box {
  std::int64_t x0, y0, x1, y1;
};

Box BoxOf(std::int64_t x, std::int64_t y, std::size_t length) {
  return {x, y, x + Cell * static_cast<std::int64_t>(length) - 1, y + Cell - 1};
}

bool Overlap(const Box& a, const Box& b) { return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1; }

}  // namespace

void TextLog::Add(int x, int y, std::string_view text, std::uint8_t color) {
  if (text.empty()) return;
  const Box box = BoxOf(x, y, text.size());
  if (!Overlap(box, {0, 0, Width - 1, Height - 1})) return;
  std::erase_if(runs_, [&](const TextRun& run) { return Overlap(box, BoxOf(run.x, run.y, run.text.size())); });
  if (runs_.size() >= MaxRuns) runs_.erase(runs_.begin());
  runs_.push_back({x, y, color, std::string(text)});
}

bool GlyphStands(const std::uint8_t* pixels, int x, int y, char c, std::uint8_t color) {
  if (x < 0 || y < 0 || x > Width - Cell || y > Height - Cell) return false;
  const auto& glyph = Glyph(c);
  for (int row = 0; row < Cell; ++row) {
    const std::uint8_t* line = pixels + (y + row) * Width + x;
    for (int col = 0; col < Cell; ++col) {
      const bool on = (glyph[static_cast<std::size_t>(row)] & (0x80u >> col)) != 0;
      if ((line[col] == color) != on) return false;
    }
  }
  return true;
}

void EraseGlyph(std::uint8_t* pixels, int x, int y, char c) {
  const auto& glyph = Glyph(c);
  for (int row = 0; row < Cell; ++row) {
    const std::int64_t py = std::int64_t{y} + row;
    if (py < 0 || py >= Height || glyph[static_cast<std::size_t>(row)] == 0) continue;
    for (int col = 0; col < Cell; ++col) {
      const std::int64_t px = std::int64_t{x} + col;
      if (px >= 0 && px < Width && (glyph[static_cast<std::size_t>(row)] & (0x80u >> col)))
        pixels[py * Width + px] = 0;
    }
  }
}

Rect GlyphBox(const TextRun& text) {
  const int right = text.x + static_cast<int>(Cell) * static_cast<int>(text.text.size()) - 1;
  if (text.text.empty() || right < 0 || text.x >= Width || text.y + 7 < 0 || text.y >= Height) return {};
  Rect box;
  box.Add(std::max(text.x, 0), std::max(text.y, 0));
  box.Add(std::min(right, Width - 1), std::min(text.y + 7, Height - 1));
  return box;
}

void EraseTexts(std::uint8_t* pixels, const std::vector<TextRun>& texts, int y0, int y1) {
  for (const TextRun& text : texts) {
    if (text.y + 7 < y0 || text.y > y1) continue;
    for (std::size_t i = 0; i < text.text.size(); ++i)
      if (text.text[i] != '\0') EraseGlyph(pixels, text.x + static_cast<int>(Cell) * static_cast<int>(i), text.y, text.text[i]);
  }
}

std::vector<TextRun> StandingTexts(const TextLog& log, const std::uint8_t* pixels) {
  std::vector<TextRun> standing;
  for (const TextRun& run : log.Runs()) {
    TextRun text = run;
    bool seen = false;
    for (std::size_t i = 0; i < text.text.size(); ++i) {
      const int x = run.x + static_cast<int>(Cell) * static_cast<int>(i);
      if (!GlyphStands(pixels, x, run.y, run.text[i], run.color)) text.text[i] = '\0';
      else if (run.text[i] > ' ' && run.text[i] < 0x7F) seen = true;
    }
    if (seen) standing.push_back(std::move(text));
  }
  return standing;
}

}  // namespace raster

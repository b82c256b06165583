#include "core/raster/TextLog.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "core/raster/Font8x8.h"

namespace platform::raster {
namespace {

constexpr std::int64_t Cell = 8;

// The rows of the glyph of `c`; a blank's for a character the font lacks.
const std::array<std::uint8_t, 8>& Glyph(char c) {
  const auto code = static_cast<unsigned char>(c);
  return Font8x8[code >= FirstGlyph && code <= LastGlyph ? code - FirstGlyph : 0];
}

// The cells of a text of `length` characters at (x, y), its far edges held within int.
Rect BoxOf(int x, int y, std::size_t length) {
  constexpr std::int64_t Most = std::numeric_limits<int>::max();
  const std::int64_t x1 = std::int64_t{x} + Cell * static_cast<std::int64_t>(length) - 1;
  return {x, y, static_cast<int>(std::min(x1, Most)),
          static_cast<int>(std::min(std::int64_t{y} + Cell - 1, Most))};
}

}  // namespace

void TextLog::Add(int x, int y, std::string_view text, std::uint8_t color) {
  if (text.empty()) return;
  const Rect box = BoxOf(x, y, text.size());
  if (!box.Meets(Rect::Screen())) return;
  std::erase_if(runs_, [&](const TextRun& run) { return box.Meets(BoxOf(run.x, run.y, run.text.size())); });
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
      else if (Inked(run.text[i])) seen = true;
    }
    if (seen) standing.push_back(std::move(text));
  }
  return standing;
}

bool TakeStandingTexts(std::vector<TextRun>& standing, const TextLog& log, const std::uint8_t* pixels,
                       RowSpans& area) {
  std::vector<TextRun> texts = StandingTexts(log, pixels);
  if (texts == standing) return false;
  for (const std::vector<TextRun>* list : {&standing, &texts})
    for (const TextRun& text : *list) area.Add(GlyphBox(text));
  standing = std::move(texts);
  return true;
}

void CopyWithoutTexts(std::uint8_t* picture, const std::uint8_t* frame, const RowSpans& area,
                      const std::vector<TextRun>& texts) {
  const Rect& box = area.Box();
  if (box.Empty()) return;
  for (int y = box.y0; y <= box.y1; ++y) {
    if (area.Left(y) > area.Right(y)) continue;
    const std::size_t at = static_cast<std::size_t>(y) * Width + static_cast<std::size_t>(area.Left(y));
    std::memcpy(picture + at, frame + at, static_cast<std::size_t>(area.Right(y) - area.Left(y) + 1));
  }
  // Only the rows copied afresh hold glyphs still to erase.
  EraseTexts(picture, texts, box.y0, box.y1);
}

}  // namespace platform::raster

#pragma once
// The 640 × 480 framebuffer of 16-colour palette indices. Plain memory: the program
// draws into it, displays read it.
//
// Besides the pixels it keeps, for the presenter, the bounding box of what was written
// since the presenter last took a frame.

#include <array>
#include <cstddef>
#include <cstdint>

namespace raster {

constexpr int Width = 640;
constexpr int Height = 480;

// The standard 16 colours of the PC as 0xRRGGBB.
extern const std::array<std::uint32_t, 16> Palette;

// Whether (x, y) is a pixel of the screen. 64-bit, so that the rasterizer may ask of
// anything an int can hold, and of sums of such.
inline bool OnScreen(std::int64_t x, std::int64_t y) { return x >= 0 && y >= 0 && x < Width && y < Height; }

// An axis-aligned box of pixels, both corners included; empty when x1 < x0.
struct Rect {
  int x0 = 0, y0 = 0, x1 = -1, y1 = -1;

  bool Empty() const { return x1 < x0 || y1 < y0; }
  void Add(int x, int y) {
    if (Empty()) {
      x0 = x1 = x;
      y0 = y1 = y;
      return;
    }
    if (x < x0) x0 = x;
    if (x > x1) x1 = x;
    if (y < y0) y0 = y;
    if (y > y1) y1 = y;
  }
  void Add(const Rect& other) {
    if (other.Empty()) return;
    Add(other.x0, other.y0);
    Add(other.x1, other.y1);
  }
  static Rect Screen() { return {0, 0, Width - 1, Height - 1}; }
};

// Row y from x0 to x1, both included.
struct Span {
  std::int16_t y, x0, x1;
};

class Framebuffer {
 public:
  Framebuffer() { Clear(); }

  // All black, the whole screen marked changed.
  void Clear();

  // Unchecked read; (x, y) must be inside.
  std::uint8_t At(int x, int y) const { return pixels_[Index(x, y)]; }

  // Clipped write: a point outside the screen is dropped.
  void Set(int x, int y, std::uint8_t color) {
    if (!OnScreen(x, y)) return;
    const int i = Index(x, y);
    pixels_[i] = color;
    dirty_.Add(x, y);
  }

  // Writes every span in one colour, as Set would pixel by pixel. Each span lies on
  // screen, x0 ≤ x1, and `bounds` is the box of them all.
  void SetSpans(const Span* spans, std::size_t count, const Rect& bounds, std::uint8_t color);

  const std::uint8_t* Pixels() const { return pixels_.data(); }
  const Rect& Dirty() const { return dirty_; }

  // Called by the presenter once it has taken a frame.
  void ForgetChanges() { dirty_ = {}; }

  static int Index(int x, int y) { return y * Width + x; }

 private:
  std::array<std::uint8_t, Width * Height> pixels_{};
  Rect dirty_;
};

}  // namespace raster

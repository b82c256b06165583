#pragma once
// The 640 × 480 framebuffer of 16-colour palette indices. Plain memory: the program
// draws into it, displays read it.
//
// Besides the pixels it keeps, for the presenter, what was written since the presenter
// last took a frame, row by row.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace platform::raster {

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
  // Whether the two have a pixel in common.
  bool Meets(const Rect& other) const {
    return !Empty() && !other.Empty() && x0 <= other.x1 && other.x0 <= x1 && y0 <= other.y1 && other.y0 <= y1;
  }
  static Rect Screen() { return {0, 0, Width - 1, Height - 1}; }
};

// Row y from x0 to x1, both included.
struct Span {
  std::int16_t y, x0, x1;
};

// A part of the screen as, for each row, the span from its leftmost to its rightmost
// pixel, with the box of them all: what changed, kept finer than one box (a thin
// slanted wedge, the beam, covers a small part of its box).
class RowSpans {
 public:
  RowSpans() { Reset(); }

  static RowSpans Screen() {
    RowSpans all;
    all.Add(Rect::Screen());
    return all;
  }

  bool Empty() const { return box_.Empty(); }
  const Rect& Box() const { return box_; }
  // Row y's span, both ends included; Left(y) > Right(y) when the row has none.
  int Left(int y) const { return left_[static_cast<std::size_t>(y)]; }
  int Right(int y) const { return right_[static_cast<std::size_t>(y)]; }

  // The box of the spans of rows y0 to y1 (on screen); empty when they have none.
  Rect Band(int y0, int y1) const {
    Rect band;
    for (int y = std::max(y0, box_.y0); y <= std::min(y1, box_.y1); ++y) {
      if (Left(y) > Right(y)) continue;
      band.Add(Left(y), y);
      band.Add(Right(y), y);
    }
    return band;
  }

  // (x, y) must be on screen, x0 ≤ x1.
  void Add(int x, int y) { Add(x, x, y); }
  void Add(int x0, int x1, int y) {
    const auto row = static_cast<std::size_t>(y);
    if (x0 < left_[row]) left_[row] = static_cast<std::int16_t>(x0);
    if (x1 > right_[row]) right_[row] = static_cast<std::int16_t>(x1);
    if (box_.Empty()) {
      box_ = {x0, y, x1, y};
      return;
    }
    if (x0 < box_.x0) box_.x0 = x0;
    if (x1 > box_.x1) box_.x1 = x1;
    if (y < box_.y0) box_.y0 = y;
    if (y > box_.y1) box_.y1 = y;
  }
  // An on-screen box.
  void Add(const Rect& r) {
    if (r.Empty()) return;
    for (int y = r.y0; y <= r.y1; ++y) Add(r.x0, r.x1, y);
  }
  void Add(const RowSpans& other) {
    if (other.Empty()) return;
    for (int y = other.box_.y0; y <= other.box_.y1; ++y)
      if (other.Left(y) <= other.Right(y)) Add(other.Left(y), other.Right(y), y);
  }

  void Clear() {
    if (box_.Empty()) return;
    for (int y = box_.y0; y <= box_.y1; ++y) {
      left_[static_cast<std::size_t>(y)] = Width;
      right_[static_cast<std::size_t>(y)] = -1;
    }
    box_ = {};
  }

 private:
  friend class Framebuffer;

  // Row y's span widened to x0..x1, the box left as it is: the caller adds a box that
  // bounds what it widened.
  void Widen(int x0, int x1, int y) {
    const auto row = static_cast<std::size_t>(y);
    if (x0 < left_[row]) left_[row] = static_cast<std::int16_t>(x0);
    if (x1 > right_[row]) right_[row] = static_cast<std::int16_t>(x1);
  }
  void AddBox(const Rect& r) {
    if (r.Empty()) return;
    if (box_.Empty()) {
      box_ = r;
      return;
    }
    box_.x0 = std::min(box_.x0, r.x0);
    box_.x1 = std::max(box_.x1, r.x1);
    box_.y0 = std::min(box_.y0, r.y0);
    box_.y1 = std::max(box_.y1, r.y1);
  }

  void Reset() {
    left_.fill(Width);
    right_.fill(-1);
    box_ = {};
  }

  std::array<std::int16_t, Height> left_, right_;
  Rect box_;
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
  // screen, x0 ≤ x1; `box` bounds them all.
  void SetSpans(const Span* spans, std::size_t count, std::uint8_t color, const Rect& box);

  const std::uint8_t* Pixels() const { return pixels_.data(); }
  // What was written since ForgetChanges: its box, and row by row.
  const Rect& Dirty() const { return dirty_.Box(); }
  const RowSpans& DirtyRows() const { return dirty_; }

  // Forgets the changes so far: the next changes start afresh.
  void ForgetChanges() { dirty_.Clear(); }

  static int Index(int x, int y) { return y * Width + x; }

 private:
  std::array<std::uint8_t, Width * Height> pixels_{};
  RowSpans dirty_;
};

}  // namespace platform::raster

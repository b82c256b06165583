#pragma once
// A part of the screen as, for each row, the span from its leftmost to its rightmost
// pixel, with the box of them all: what changed, kept finer than one box. A thin
// slanted wedge (the beam) covers a fraction of its box.

#include <array>
#include <cstdint>

#include "platform/raster/Framebuffer.h"

namespace raster {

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
  void Reset() {
    left_.fill(Width);
    right_.fill(-1);
    box_ = {};
  }

  std::array<std::int16_t, Height> left_, right_;
  Rect box_;
};

}  // namespace raster

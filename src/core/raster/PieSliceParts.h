#pragma once
// Inside the rasterizer: a pie slice's angles and wedge, and its parts (the fill, the
// radii, the arc), drawn to any receiver: straight into a framebuffer, or into the
// slice cache's recording. Not for use outside core/raster.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <utility>

#include "core/raster/Clip.h"
#include "core/raster/MidpointCircle.h"

namespace platform::raster::detail {

// --- Angles ---------------------------------------------------------------------------

// Cosine and sine of whole degrees, built from one quadrant by symmetry so that the
// axes are exact and mirrored directions agree to the last bit.
struct Direction {
  double c, s;
};
inline const Direction& Unit(int degrees) {
  static const auto table = [] {
    std::array<Direction, 360> t{};
    std::array<double, 91> cosine{};
    for (int a = 0; a <= 90; ++a) cosine[a] = std::cos(a * std::numbers::pi / 180);
    cosine[90] = 0;
    cosine[60] = 0.5;
    for (int a = 0; a < 360; ++a) {
      const int q = a / 90, b = a % 90;
      const double c = cosine[b], s = cosine[90 - b];
      switch (q) {
        case 0: t[a] = {c, s}; break;
        case 1: t[a] = {-s, c}; break;
        case 2: t[a] = {-c, -s}; break;
        default: t[a] = {s, -c}; break;
      }
    }
    return t;
  }();
  return table[degrees];
}

inline int NormalDegrees(int degrees) {
  const int a = degrees % 360;
  return a < 0 ? a + 360 : a;
}

// The region of a pie slice, from the start direction counter-clockwise to the end
// direction, as tests on offsets from the centre (X right, Y up). Angles are taken
// modulo 360; an end below the start after that runs through 0. Its shape:
//   Ray     start and end the same direction: the one radius, no area;
//   Convex  up to a half turn: inside both bounding half-planes;
//   Reflex  more than a half turn: inside either of them;
//   Full    end - start of a whole turn or more: the whole disc.
// The bounding rays belong to the wedge (with a small tolerance for rounding), so two
// slices that share a ray both take the pixels on it and a revolution leaves no gap.
class Wedge {
 public:
  enum class Shape { Ray, Convex, Reflex, Full };

  Wedge(int startDeg, int endDeg) {
    start_ = NormalDegrees(startDeg);
    const int end = NormalDegrees(endDeg);
    if (static_cast<i64>(endDeg) - startDeg >= 360) {
      sweep_ = 360;
      shape_ = Shape::Full;
    } else {
      sweep_ = end >= start_ ? end - start_ : end + 360 - start_;
      shape_ = sweep_ == 0 ? Shape::Ray : sweep_ <= 180 ? Shape::Convex : Shape::Reflex;
    }
    s_ = Unit(start_);
    e_ = Unit((start_ + sweep_) % 360);
  }

  Shape GetShape() const { return shape_; }
  int Start() const { return start_; }
  int Sweep() const { return sweep_; }
  const Direction& StartDir() const { return s_; }
  const Direction& EndDir() const { return e_; }

  // Whether (X, Y), y up, lies in the wedge, its bounding rays included.
  bool Contains(i64 X, i64 Y) const {
    const double x = static_cast<double>(X), y = static_cast<double>(Y);
    const double tol = Tolerance * (1 + std::abs(x) + std::abs(y));
    const bool afterStart = s_.c * y - s_.s * x >= -tol;  // counter-clockwise of start
    const bool beforeEnd = e_.s * x - e_.c * y >= -tol;   // clockwise of end
    switch (shape_) {
      case Shape::Ray: return afterStart && beforeEnd && s_.c * x + s_.s * y >= 0;
      case Shape::Convex: return afterStart && beforeEnd;
      case Shape::Reflex: return afterStart || beforeEnd;
      case Shape::Full: return true;
    }
    return false;
  }

  // The filled part of row Y (y up) of the disc |X| ≤ w: up to two spans of X.
  // Returns how many spans it wrote.
  int RowSpans(i64 Y, i64 w, std::pair<i64, i64> spans[2]) const {
    if (shape_ == Shape::Full) {
      spans[0] = {-w, w};
      return 1;
    }
    if (shape_ == Shape::Ray) return 0;
    const double y = static_cast<double>(Y);
    const auto a = SolveAtMost(s_.s, s_.c * y, w);    // counter-clockwise of start
    const auto b = SolveAtMost(-e_.s, -e_.c * y, w);  // clockwise of end
    if (shape_ == Shape::Convex) {
      spans[0] = {std::max(a.first, b.first), std::min(a.second, b.second)};
      return spans[0].first <= spans[0].second ? 1 : 0;
    }
    int count = 0;
    for (const auto& span : {a, b})
      if (span.first <= span.second) spans[count++] = span;
    if (count == 2 && spans[0].first <= spans[1].second + 1 &&
        spans[1].first <= spans[0].second + 1) {
      spans[0] = {std::min(spans[0].first, spans[1].first),
                  std::max(spans[0].second, spans[1].second)};
      count = 1;
    }
    return count;
  }

 private:
  static constexpr double Tolerance = 1e-9;

  // The integers X in [-w, w] with m·X ≤ c (a row of one half-plane), boundary
  // included; an empty result has first > second.
  static std::pair<i64, i64> SolveAtMost(double m, double c, i64 w) {
    const double wd = static_cast<double>(w);
    const double tol = Tolerance * (1 + std::abs(c));
    if (std::abs(m) < 1e-12) return c + tol >= 0 ? std::pair{-w, w} : std::pair<i64, i64>{1, 0};
    const double bound = (c + tol) / m;
    if (m > 0) {
      const double hi = std::floor(bound);
      return {-w, hi >= wd ? w : hi < -wd ? -w - 1 : static_cast<i64>(hi)};
    }
    const double lo = std::ceil(bound);
    return {lo <= -wd ? -w : lo > wd ? w + 1 : static_cast<i64>(lo), w};
  }

  int start_ = 0, sweep_ = 0;
  Shape shape_ = Shape::Ray;
  Direction s_{}, e_{};
};

// The row range (Y up, relative to the centre) that the wedge of radius r can touch.
inline std::pair<i64, i64> WedgeRows(const Wedge& wedge, i64 r) {
  if (wedge.GetShape() == Wedge::Shape::Full) return {-r, r};
  const double rd = static_cast<double>(r);
  double top = std::max({0.0, rd * wedge.StartDir().s, rd * wedge.EndDir().s});
  double bottom = std::min({0.0, rd * wedge.StartDir().s, rd * wedge.EndDir().s});
  const auto covers = [&](int deg) {
    const int offset = NormalDegrees(deg - wedge.Start());
    return offset <= wedge.Sweep();
  };
  if (covers(90)) top = rd;
  if (covers(270)) bottom = -rd;
  return {std::max<i64>(-r, static_cast<i64>(std::floor(bottom)) - 1),
          std::min<i64>(r, static_cast<i64>(std::ceil(top)) + 1)};
}

// The largest w with w² ≤ s (s ≥ 0).
inline i64 FloorSqrt(i64 s) {
  i64 w = static_cast<i64>(std::sqrt(static_cast<double>(s)));
  while (w * w > s) --w;
  while ((w + 1) * (w + 1) <= s) ++w;
  return w;
}

// --- The parts of a pie slice ---------------------------------------------------------

// Where the parts of a pie slice go: Point(x, y) for a pixel, Row(x0, x1, y) for a span
// of a row, both clipped by the receiver.

// Straight into a framebuffer, in one colour.
struct Paint {
  Framebuffer& fb;
  std::uint8_t color;
  void Point(i64 x, i64 y) const { Put(fb, x, y, color); }
  void Row(i64 x0, i64 x1, i64 y) const { HorizontalSpan(fb, x0, x1, y, color); }
};

// Scan-line fill: in each row the wedge can touch, the span of the disc X² + Y² ≤ r²
// between the two bounding rays.
template <typename Out>
void FillWedge(Out& out, const Wedge& wedge, i64 cx, i64 cy, i64 r) {
  const auto [low, high] = WedgeRows(wedge, r);
  const i64 yFrom = std::max<i64>(cy - high, 0), yTo = std::min<i64>(cy - low, Height - 1);
  std::pair<i64, i64> spans[2];
  for (i64 y = yFrom; y <= yTo; ++y) {
    const i64 Y = cy - y;
    const int count = wedge.RowSpans(Y, FloorSqrt(r * r - Y * Y), spans);
    for (int i = 0; i < count; ++i) out.Row(cx + spans[i].first, cx + spans[i].second, y);
  }
}

// A radius from the centre to the rounded point of the circle in direction dir, kept
// inside the arc: an end point rounded outwards would otherwise poke past the circle.
template <typename Out>
void Radius(Out& out, const Direction& dir, i64 cx, i64 cy, i64 r) {
  const i64 inside = r * r + r;  // X² + Y² < (r + ½)²
  const i64 ex = std::lround(static_cast<double>(r) * dir.c);
  const i64 ey = std::lround(static_cast<double>(r) * dir.s);
  detail::WalkLine(cx, cy, cx + ex, cy - ey, [&](i64 x, i64 y) {
    const i64 X = x - cx, Y = cy - y;
    if (X * X + Y * Y <= inside) out.Point(x, y);
  });
}

// The points of the midpoint circle inside the wedge. Only the sectors the wedge
// overlaps are visited, and in each only the p range that its angles map to.
template <typename Out>
void Arc(Out& out, const Wedge& wedge, i64 cx, i64 cy, i64 r) {
  if (r == 0) {
    out.Point(cx, cy);
    return;
  }
  const i64 pEnd = OctantEnd(r);
  const double rd = static_cast<double>(r);
  // In a sector p is r·min(|cos|, |sin|), monotonic in the angle.
  const auto pAt = [&](int deg) {
    const Direction& u = Unit(deg % 360);
    return rd * std::min(std::abs(u.c), std::abs(u.s));
  };
  const int from = wedge.Start(), to = wedge.Start() + wedge.Sweep();
  for (int k = from / 45; k * 45 <= to && k < 16; ++k) {
    const int a = std::max(from, k * 45), b = std::min(to, k * 45 + 45);
    if (a > b) continue;
    const double pa = pAt(a), pb = pAt(b);
    const i64 lo = static_cast<i64>(std::floor(std::min(pa, pb))) - 1;
    const i64 hi = static_cast<i64>(std::ceil(std::max(pa, pb))) + 1;
    SectorPoints(k % 8, cx, cy, r, pEnd, lo, hi, [&](i64 X, i64 Y) {
      if (wedge.Contains(X, Y)) out.Point(cx + X, cy - Y);
    });
  }
}

// Both radii (one for a ray or a full disc) and the arc.
template <typename Out>
void Outline(Out& out, const Wedge& wedge, i64 cx, i64 cy, i64 r) {
  Radius(out, wedge.StartDir(), cx, cy, r);
  if (wedge.GetShape() == Wedge::Shape::Convex || wedge.GetShape() == Wedge::Shape::Reflex)
    Radius(out, wedge.EndDir(), cx, cy, r);
  Arc(out, wedge, cx, cy, r);
}

}  // namespace platform::raster::detail

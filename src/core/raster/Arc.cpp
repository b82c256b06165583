// Circles and pie slices: the midpoint circle, and wedges of a disc filled row by row,
// kept as rows of spans once worked out.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <utility>
#include <vector>

#include "core/raster/Clip.h"
#include "core/raster/Draw.h"

namespace raster {
namespace {

using detail::HorizontalSpan;
using detail::i64;
using detail::Put;

// --- The midpoint circle --------------------------------------------------------------

// The midpoint circle of radius r is built from its second octant: for p = 0, 1, ...
// while p ≤ q, the point (p, q) with q = MidpointQ(r² - p²), and the seven reflections.

// The q the midpoint rule picks for s = r² - p² ≥ 1: the midpoint (p, q - 1/2) lies
// inside the circle and (p, q + 1/2) does not, i.e. (q - ½)² < s ≤ (q + ½)², which for
// integers reads q(q - 1) < s ≤ q(q + 1).
i64 MidpointQ(i64 s) {
  i64 q = static_cast<i64>(std::sqrt(static_cast<double>(s)));
  while (q * (q + 1) < s) ++q;
  while (q > 0 && q * (q - 1) >= s) --q;
  return q;
}

// The last p of the second octant: the largest p with p ≤ q(p).
i64 OctantEnd(i64 r) {
  const i64 r2 = r * r;
  i64 p = static_cast<i64>(static_cast<double>(r) * std::numbers::sqrt2 / 2);
  p = std::clamp<i64>(p, 0, r - 1);
  while (p > 0 && p > MidpointQ(r2 - p * p)) --p;
  while (p + 1 < r && p + 1 <= MidpointQ(r2 - (p + 1) * (p + 1))) ++p;
  return p;
}

// The eight reflections, numbered by the 45° sector of mathematical angle (counter-
// clockwise from 3 o'clock, y up) they fill: sector k covers [45k°, 45k° + 45°].
// Each gives the sign of p and q and whether p lands on the x axis.
struct Octant {
  bool pOnX;
  int sp, sq;
};
constexpr Octant Octants[8] = {
    {false, +1, +1},  // ( q,  p)
    {true, +1, +1},   // ( p,  q)
    {true, -1, +1},   // (-p,  q)
    {false, +1, -1},  // (-q,  p)
    {false, -1, -1},  // (-q, -p)
    {true, -1, -1},   // (-p, -q)
    {true, +1, -1},   // ( p, -q)
    {false, -1, +1},  // ( q, -p)
};

// Mathematical offsets (X right, Y up) of a circle point in sector k.
std::pair<i64, i64> OctantPoint(int k, i64 p, i64 q) {
  const Octant& o = Octants[k];
  return o.pOnX ? std::pair{o.sp * p, o.sq * q} : std::pair{o.sq * q, o.sp * p};
}

// The p values of sector k about (cx, cy) whose p-coordinate lands on screen, within
// [lo, hi]. Keeps a circle of any size to a few hundred points per sector.
std::pair<i64, i64> VisibleP(int k, i64 cx, i64 cy, i64 lo, i64 hi) {
  const Octant& o = Octants[k];
  // The screen as mathematical offsets from the centre: X = x - cx, Y = cy - y.
  i64 vlo = o.pOnX ? -cx : cy - (Height - 1);
  i64 vhi = o.pOnX ? Width - 1 - cx : cy;
  if (o.sp < 0) {
    std::swap(vlo, vhi);
    vlo = -vlo;
    vhi = -vhi;
  }
  return {std::max(lo, vlo), std::min(hi, vhi)};
}

// Calls plot(X, Y) for the points of sector k of the midpoint circle with lo ≤ p ≤ hi
// (clamped to the sector and to what can reach the screen).
template <typename Plot>
void SectorPoints(int k, i64 cx, i64 cy, i64 r, i64 pEnd, i64 lo, i64 hi, Plot plot) {
  const auto [from, to] = VisibleP(k, cx, cy, std::max<i64>(lo, 0), std::min(hi, pEnd));
  for (i64 p = from; p <= to; ++p) {
    const auto [X, Y] = OctantPoint(k, p, MidpointQ(r * r - p * p));
    plot(X, Y);
  }
}

// --- Angles ---------------------------------------------------------------------------

// Cosine and sine of whole degrees, built from one quadrant by symmetry so that the
// axes are exact and mirrored directions agree to the last bit.
struct Direction {
  double c, s;
};
const Direction& Unit(int degrees) {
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

int NormalDegrees(int degrees) {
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
std::pair<i64, i64> WedgeRows(const Wedge& wedge, i64 r) {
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
i64 FloorSqrt(i64 s) {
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

// --- The span cache -------------------------------------------------------------------

// The sweep draws the same 361 one-degree slices every revolution, each twice (in its
// colour, then in black). Working out a slice's pixels costs far more than writing
// them, so each part is worked out once, as the on-screen rows of spans it covers, and
// kept under the slice's parameters; drawing it again only writes the spans.

struct SliceSpans {
  std::vector<Span> spans;
  Rect box;  // bounds the spans
};

// The on-screen pixels a part touches, gathered on a bitmap of the screen and read
// out as spans row by row.
class Recording {
 public:
  void Point(i64 x, i64 y) {
    if (OnScreen(x, y)) Mark(static_cast<int>(x), static_cast<int>(x), static_cast<int>(y));
  }
  void Row(i64 x0, i64 x1, i64 y) {
    if (y < 0 || y >= Height) return;
    if (x0 > x1) std::swap(x0, x1);
    x0 = std::max<i64>(x0, 0);
    x1 = std::min<i64>(x1, Width - 1);
    if (x0 <= x1) Mark(static_cast<int>(x0), static_cast<int>(x1), static_cast<int>(y));
  }

  // The spans of what was marked; leaves the bitmap clear.
  SliceSpans Take() {
    SliceSpans shape;
    for (int y = top_; y <= bottom_; ++y) {
      std::uint64_t* row = &bits_[static_cast<std::size_t>(y) * Words];
      const int lastWord = right_[y] / 64;
      int from = -1;  // the first x of the run being read, or -1
      for (int w = left_[y] / 64; w <= lastWord; ++w) {
        std::uint64_t word = row[w];
        row[w] = 0;
        // Runs of ones, and the gaps between them, by whole bit counts.
        for (int bit = 0; bit < 64;) {
          const std::uint64_t rest = word >> bit;
          if (from < 0) {
            if (rest == 0) break;
            bit += std::countr_zero(rest);
            from = w * 64 + bit;
          } else {
            const int ones = std::countr_one(rest);
            bit += ones;
            if (bit >= 64) break;
            Add(shape, y, from, w * 64 + bit - 1);
            from = -1;
          }
        }
      }
      if (from >= 0) Add(shape, y, from, right_[y]);
      left_[y] = Width;
      right_[y] = -1;
    }
    top_ = Height;
    bottom_ = -1;
    return shape;
  }

 private:
  static constexpr int Words = (Width + 63) / 64;

  static void Add(SliceSpans& shape, int y, int x0, int x1) {
    shape.spans.push_back({static_cast<std::int16_t>(y), static_cast<std::int16_t>(x0), static_cast<std::int16_t>(x1)});
    shape.box.Add(x0, y);
    shape.box.Add(x1, y);
  }

  void Mark(int x0, int x1, int y) {
    std::uint64_t* row = &bits_[static_cast<std::size_t>(y) * Words];
    for (int x = x0; x <= x1; ++x) row[x / 64] |= std::uint64_t{1} << (x % 64);
    top_ = std::min(top_, y);
    bottom_ = std::max(bottom_, y);
    left_[y] = std::min<int>(left_[y], x0);
    right_[y] = std::max<int>(right_[y], x1);
  }

  std::array<std::uint64_t, static_cast<std::size_t>(Height) * Words> bits_{};
  std::array<std::int16_t, Height> left_ = Filled(Width), right_ = Filled(-1);
  int top_ = Height, bottom_ = -1;

  static std::array<std::int16_t, Height> Filled(std::int16_t value) {
    std::array<std::int16_t, Height> a{};
    a.fill(value);
    return a;
  }
};

// Which pixels of a slice a shape holds: the fill, the outline, or both (for a slice
// whose fill and outline share a colour).
enum class Part : std::uint8_t { Fill, Outline, Whole };

struct SliceKey {
  int cx, cy, r, start, sweep;
  Part part;
  bool operator==(const SliceKey&) const = default;
};

struct SliceKeyHash {
  std::size_t operator()(const SliceKey& k) const {
    std::uint64_t h = static_cast<std::uint32_t>(k.cx);
    for (const int v : {k.cy, k.r, k.start, k.sweep, static_cast<int>(k.part)})
      h = (h ^ static_cast<std::uint32_t>(v)) * 0x100000001B3ull;
    return static_cast<std::size_t>(h ^ (h >> 29));
  }
};

class SliceCache {
 public:
  const SliceSpans& Get(const Wedge& wedge, int cx, int cy, int r, Part part) {
    const SliceKey key{cx, cy, r, wedge.Start(), wedge.Sweep(), part};
    // The sweep asks for the same slice twice in a row.
    if (last_ != nullptr && lastKey_ == key) return *last_;
    Slot* slot = Find(key);
    if (slot->shape == nullptr) {
      auto shape = std::make_unique<SliceSpans>(Work(wedge, cx, cy, r, part));
      if (spans_ + shape->spans.size() > MaxSpans || 2 * (shapes_.size() + 1) > Slots) {
        Clear();
        slot = Find(key);
      }
      spans_ += shape->spans.size();
      slot->key = key;
      slot->shape = shape.get();
      shapes_.push_back(std::move(shape));
    }
    lastKey_ = key;
    last_ = slot->shape;
    return *last_;
  }

 private:
  // About 1.5 MB of spans; the sweep's slices take a tenth of it.
  static constexpr std::size_t MaxSpans = std::size_t{1} << 18;
  // The slots of the table, at most half of them taken: a look-up reads one or two,
  // where a node-based map would follow a chain of pointers through memory that the
  // sleeps between frames have let go cold.
  static constexpr std::size_t Slots = 4096;

  struct Slot {
    SliceKey key{};
    const SliceSpans* shape = nullptr;
  };

  // The slot that holds `key`, or the empty one where it would go.
  Slot* Find(const SliceKey& key) {
    std::size_t i = SliceKeyHash{}(key) & (Slots - 1);
    while (slots_[i].shape != nullptr && !(slots_[i].key == key)) i = (i + 1) & (Slots - 1);
    return &slots_[i];
  }

  void Clear() {
    std::fill(slots_.begin(), slots_.end(), Slot{});
    shapes_.clear();
    spans_ = 0;
    last_ = nullptr;
  }

  SliceSpans Work(const Wedge& wedge, i64 cx, i64 cy, i64 r, Part part) {
    if (part != Part::Outline) FillWedge(recording_, wedge, cx, cy, r);
    if (part != Part::Fill) Outline(recording_, wedge, cx, cy, r);
    return recording_.Take();
  }

  std::vector<Slot> slots_ = std::vector<Slot>(Slots);
  std::vector<std::unique_ptr<SliceSpans>> shapes_;
  std::size_t spans_ = 0;
  SliceKey lastKey_{};
  const SliceSpans* last_ = nullptr;
  Recording recording_;
};

void Draw(Framebuffer& fb, const SliceSpans& shape, std::uint8_t color) {
  fb.SetSpans(shape.spans.data(), shape.spans.size(), color, shape.box);
}

}  // namespace

void CircleOutline(Framebuffer& fb, int cx, int cy, int r, std::uint8_t color) {
  if (r < 0) return;
  if (r == 0) {
    Put(fb, cx, cy, color);
    return;
  }
  const i64 radius = r, pEnd = OctantEnd(radius);
  for (int k = 0; k < 8; ++k)
    SectorPoints(k, cx, cy, radius, pEnd, 0, pEnd,
                 [&](i64 X, i64 Y) { Put(fb, i64{cx} + X, i64{cy} - Y, color); });
}

void PieSlice(Framebuffer& fb, int cx, int cy, int startDeg, int endDeg, int r,
              std::uint8_t outlineColor, bool fill, std::uint8_t fillColor) {
  if (r < 0) return;
  static SliceCache cache;
  const Wedge wedge(startDeg, endDeg);
  if (fill && fillColor == outlineColor) {
    Draw(fb, cache.Get(wedge, cx, cy, r, Part::Whole), outlineColor);
    return;
  }
  if (fill) Draw(fb, cache.Get(wedge, cx, cy, r, Part::Fill), fillColor);
  Draw(fb, cache.Get(wedge, cx, cy, r, Part::Outline), outlineColor);
}

void PieSliceDirect(Framebuffer& fb, int cx, int cy, int startDeg, int endDeg, int r,
                    std::uint8_t outlineColor, bool fill, std::uint8_t fillColor) {
  if (r < 0) return;
  const Wedge wedge(startDeg, endDeg);
  if (fill) {
    Paint paint{fb, fillColor};
    FillWedge(paint, wedge, cx, cy, r);
  }
  Paint paint{fb, outlineColor};
  Outline(paint, wedge, cx, cy, r);
}

}  // namespace raster

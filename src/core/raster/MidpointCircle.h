#pragma once
// Inside the rasterizer: the midpoint circle, by octants, which both the circle and the
// arc of a pie slice draw. Not for use outside core/raster.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <utility>

#include "core/raster/Clip.h"

namespace platform::raster::detail {

// --- The midpoint circle --------------------------------------------------------------

// The midpoint circle of radius r is built from its second octant: for p = 0, 1, ...
// while p ≤ q, the point (p, q) with q = MidpointQ(r² - p²), and the seven reflections.

// The q the midpoint rule picks for s = r² - p² ≥ 1: the midpoint (p, q - 1/2) lies
// inside the circle and (p, q + 1/2) does not, i.e. (q - ½)² < s ≤ (q + ½)², which for
// integers reads q(q - 1) < s ≤ q(q + 1).
inline i64 MidpointQ(i64 s) {
  i64 q = static_cast<i64>(std::sqrt(static_cast<double>(s)));
  while (q * (q + 1) < s) ++q;
  while (q > 0 && q * (q - 1) >= s) --q;
  return q;
}

// The last p of the second octant: the largest p with p ≤ q(p).
inline i64 OctantEnd(i64 r) {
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
inline std::pair<i64, i64> OctantPoint(int k, i64 p, i64 q) {
  const Octant& o = Octants[k];
  return o.pOnX ? std::pair{o.sp * p, o.sq * q} : std::pair{o.sq * q, o.sp * p};
}

// The p values of sector k about (cx, cy) whose p-coordinate lands on screen, within
// [lo, hi]. Keeps a circle of any size to a few hundred points per sector.
inline std::pair<i64, i64> VisibleP(int k, i64 cx, i64 cy, i64 lo, i64 hi) {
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

}  // namespace platform::raster::detail

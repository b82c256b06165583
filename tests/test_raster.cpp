// The rasterizer: exact pictures of the simple primitives, the geometric invariants of
// circles and pie slices, clipping, image capture and stamping, text placement, and
// the PNG writer that the failure pictures are written with.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <numbers>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Inflate.h"
#include "core/png/Png.h"
#include "core/raster/Draw.h"
#include "core/raster/Font8x8.h"
#include "core/raster/Framebuffer.h"
#include "core/raster/Shrink.h"

namespace {

using platform::raster::Framebuffer;
using platform::raster::Height;
using platform::raster::Width;

using Picture = std::unique_ptr<Framebuffer>;
using Expected = std::function<std::uint8_t(int x, int y)>;

// Each call gives a fresh heap framebuffer that the tests count on being all colour 0. Assigning
// the result to an existing Picture frees the old one, which is how a test starts over.
Picture Blank() { return std::make_unique<Framebuffer>(); }

// Creating the directory here lets every caller open the path at once; an existing directory is
// left as it is. The name goes into the path unchanged, so it must hold only characters that are
// valid in a file name.
std::string PicturePath(const std::string& name) {
  std::filesystem::create_directories(TEST_OUTPUT_DIR);
  return std::string(TEST_OUTPUT_DIR) + "/" + name + ".png";
}

std::string SavePicture(const Framebuffer& fb, const std::string& name) {
  const std::string path = PicturePath(name);
  platform::raster::WritePng(path, fb.Pixels(), Width, Height);
  return path;
}

// Writes the framebuffer's picture at the end of the scope if a check failed within
// it; every failure in the scope names the file.
class PictureOnFailure {
 public:
  PictureOnFailure(const Framebuffer& fb, const std::string& name)
      : fb_(fb),
        path_(PicturePath(name)),
        failedBefore_(testing::Test::HasFailure()),
        trace_(__FILE__, __LINE__, "picture: " + path_) {}
  ~PictureOnFailure() {
    if (testing::Test::HasFailure() && !failedBefore_)
      platform::raster::WritePng(path_, fb_.Pixels(), Width, Height);
  }
  PictureOnFailure(const PictureOnFailure&) = delete;
  PictureOnFailure& operator=(const PictureOnFailure&) = delete;

 private:
  // Only a reference: the framebuffer must outlive the guard. The tests declare the guard after
  // the Picture, so it goes first; giving that Picture a new framebuffer while the guard lives
  // would leave this dangling.
  const Framebuffer& fb_;
  // Must stay declared before trace_: members are initialized in this order, and the trace's text
  // is built from path_.
  std::string path_;
  bool failedBefore_;
  testing::ScopedTrace trace_;
};

// Compares the whole screen with the expected colour of every pixel. On a mismatch it
// writes the picture, the expected one and a diff (red: missing, green: extra,
// yellow: wrong colour) and names them.
testing::AssertionResult Matches(const Framebuffer& actual, const Expected& expected,
                                 const std::string& name) {
  std::vector<std::uint8_t> want(Width * Height), diff(Width * Height);
  int wrong = 0, firstX = -1, firstY = -1;
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < Width; ++x) {
      const int i = Framebuffer::Index(x, y);
      want[i] = expected(x, y);
      const std::uint8_t got = actual.At(x, y);
      if (got == want[i]) {
        diff[i] = got == 0 ? 0 : 8;
        continue;
      }
      diff[i] = got == 0 ? 12 : want[i] == 0 ? 10 : 14;
      if (wrong++ == 0) firstX = x, firstY = y;
    }
  if (wrong == 0) return testing::AssertionSuccess();
  const std::string got = SavePicture(actual, name);
  const std::string wantPath = PicturePath(name + "-expected");
  const std::string diffPath = PicturePath(name + "-diff");
  platform::raster::WritePng(wantPath, want.data(), Width, Height);
  platform::raster::WritePng(diffPath, diff.data(), Width, Height);
  return testing::AssertionFailure()
         << name << ": " << wrong << " pixels differ, first at (" << firstX << ", " << firstY
         << ") = " << int(actual.At(firstX, firstY)) << " instead of "
         << int(expected(firstX, firstY)) << "; see " << got << ", " << wantPath << ", "
         << diffPath;
}

// Collects the position of each pixel that is not colour 0. The colour itself is dropped, so a
// figure drawn in black is invisible to this. The set is ordered by x, then y, and two of them
// compare directly.
std::set<std::pair<int, int>> SetPixels(const Framebuffer& fb) {
  std::set<std::pair<int, int>> pixels;
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < Width; ++x)
      if (fb.At(x, y) != 0) pixels.insert({x, y});
  return pixels;
}

bool GlyphBit(char ch, int col, int row) {
  return platform::raster::Font8x8[static_cast<unsigned char>(ch) - platform::raster::FirstGlyph][row] & (0x80u >> col);
}

// Both ends count as inside, as they do for the corners of boxes and bars.
bool Within(int v, int lo, int hi) { return v >= lo && v <= hi; }

// --- Exact pictures -------------------------------------------------------------------

// The four edges of the box from (left, top) to (right, bottom).
Expected EdgesOf(int left, int top, int right, int bottom, std::uint8_t color) {
  // Captures by value, because the returned function is called long after the parameters are gone.
  // It expects left ≤ right and top ≤ bottom, so the case with swapped corners passes them in
  // order here.
  return [=](int x, int y) -> std::uint8_t {
    const bool box = Within(x, left, right) && Within(y, top, bottom);
    return box && (x == left || x == right || y == top || y == bottom) ? color : 0;
  };
}

// One drawing and the colour expected at every pixel of the screen. The name becomes both the
// test's name and part of the picture's file name, so it may hold only letters and digits, and has
// to be unique across the tables run through RasterPicture.
struct PictureCase {
  const char* name;
  std::function<void(Framebuffer&)> draw;
  Expected expected;
};

const PictureCase PictureCases[] = {
    {"RectangleOutline", [](Framebuffer& fb) { platform::raster::RectangleOutline(fb, 10, 20, 30, 40, 14); },
     EdgesOf(10, 20, 30, 40, 14)},
    {"RectangleCornersSwapped",
     [](Framebuffer& fb) { platform::raster::RectangleOutline(fb, 30, 20, 10, 40, 14); },
     EdgesOf(10, 20, 30, 40, 14)},
    {"RectangleOneRowTall", [](Framebuffer& fb) { platform::raster::RectangleOutline(fb, 5, 7, 15, 7, 3); },
     [](int x, int y) -> std::uint8_t { return y == 7 && Within(x, 5, 15) ? 3 : 0; }},
    {"RectangleOnePixel", [](Framebuffer& fb) { platform::raster::RectangleOutline(fb, 3, 3, 3, 3, 3); },
     [](int x, int y) -> std::uint8_t { return x == 3 && y == 3 ? 3 : 0; }},
    {"RectangleAtScreenEdges",
     [](Framebuffer& fb) { platform::raster::RectangleOutline(fb, 0, 0, Width - 1, Height - 1, 7); },
     [](int x, int y) -> std::uint8_t {
       return x == 0 || y == 0 || x == Width - 1 || y == Height - 1 ? 7 : 0;
     }},
    {"BarCornersSwapped", [](Framebuffer& fb) { platform::raster::FilledBar(fb, 50, 60, 20, 30, 4); },
     [](int x, int y) -> std::uint8_t { return Within(x, 20, 50) && Within(y, 30, 60) ? 4 : 0; }},
    {"BarOverPattern",  // every pixel of the box replaced, nothing else touched
     [](Framebuffer& fb) {
       for (int y = 0; y < 40; ++y)
         platform::raster::Line(fb, 0, y, 39, y, static_cast<std::uint8_t>(1 + y % 15));
       platform::raster::FilledBar(fb, 10, 10, 29, 19, 15);
     },
     [](int x, int y) -> std::uint8_t {
       if (Within(x, 10, 29) && Within(y, 10, 19)) return 15;
       return x < 40 && y < 40 ? static_cast<std::uint8_t>(1 + y % 15) : 0;
     }},
    {"LineDiagonalBothEnds", [](Framebuffer& fb) { platform::raster::Line(fb, 20, 20, 10, 10, 9); },
     [](int x, int y) -> std::uint8_t { return x == y && Within(x, 10, 20) ? 9 : 0; }},
    {"LineVertical", [](Framebuffer& fb) { platform::raster::Line(fb, 7, 30, 7, 2, 9); },
     [](int x, int y) -> std::uint8_t { return x == 7 && Within(y, 2, 30) ? 9 : 0; }},
    {"TextCellsOnBackground",  // set bits in the colour, clear bits left as they were
     [](Framebuffer& fb) {
       platform::raster::FilledBar(fb, 90, 40, 140, 70, 4);
       platform::raster::Text(fb, 100, 50, "Hi!", 15);
     },
     [](int x, int y) -> std::uint8_t {
       const int cell = (x - 100) / 8;
       if (x >= 100 && cell < 3 && Within(y, 50, 57) &&
           GlyphBit("Hi!"[cell], (x - 100) % 8, y - 50))
         return 15;
       return Within(x, 90, 140) && Within(y, 40, 70) ? 4 : 0;
     }},
    {"TextSkipsUnprintableButAdvances",
     [](Framebuffer& fb) { platform::raster::Text(fb, 0, 0, std::string("A\x01\x7f\xff", 4) + "B", 15); },
     [](int x, int y) -> std::uint8_t {
       if (y >= 8) return 0;
       if (x < 8) return GlyphBit('A', x, y) ? 15 : 0;
       if (Within(x, 32, 39)) return GlyphBit('B', x - 32, y) ? 15 : 0;
       return 0;
     }},
};

// GoogleTest finds this by the argument's type and prints the case's name in messages; without it
// the struct would be dumped as raw bytes.
void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.name; }

// Instantiated twice: with the plain primitives below and with the coordinates at the limits of
// int further down.
class RasterPicture : public testing::TestWithParam<PictureCase> {};

TEST_P(RasterPicture, DrawsExactlyTheExpectedPixels) {
  // A new framebuffer for each case, so no case sees what another drew.
  Picture fb = Blank();
  GetParam().draw(*fb);
  EXPECT_TRUE(Matches(*fb, GetParam().expected, std::string("picture-") + GetParam().name));
}

// Names the tests after their cases instead of numbering them. GoogleTest wants these names unique
// within the suite and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Primitives, RasterPicture, testing::ValuesIn(PictureCases),
                         [](const auto& param) { return std::string(param.param.name); });

// --- Lines ----------------------------------------------------------------------------

struct Segment {
  // Both end points belong to the line. The order matters for the cases, several of which repeat a
  // line from its other end.
  int x1, y1, x2, y2;
};

void PrintTo(const Segment& s, std::ostream* os) {
  *os << "(" << s.x1 << ", " << s.y1 << ") to (" << s.x2 << ", " << s.y2 << ")";
}

class RasterLine : public testing::TestWithParam<Segment> {};

// Bresenham: one pixel per step of the longer axis, both ends included, each pixel the
// nearest to the ideal line along the shorter axis (ties either way).
TEST_P(RasterLine, IsTheNearestPixelAtEachStepOfTheLongerAxis) {
  const Segment s = GetParam();
  Picture fb = Blank();
  platform::raster::Line(*fb, s.x1, s.y1, s.x2, s.y2, 15);
  const auto pixels = SetPixels(*fb);
  const int dx = s.x2 - s.x1, dy = s.y2 - s.y1;
  const bool xMajor = std::abs(dx) >= std::abs(dy);
  const int steps = std::max(std::abs(dx), std::abs(dy));
  EXPECT_EQ(pixels.size(), static_cast<std::size_t>(steps + 1));
  EXPECT_TRUE(pixels.count({s.x1, s.y1}) && pixels.count({s.x2, s.y2}));
  std::set<int> majors;
  for (const auto& [x, y] : pixels) {
    majors.insert(xMajor ? x : y);
    if (steps == 0) continue;
    const double ideal =
        xMajor ? s.y1 + double(dy) * (x - s.x1) / dx : s.x1 + double(dx) * (y - s.y1) / dy;
    EXPECT_LE(std::abs((xMajor ? y : x) - ideal), 0.5) << "pixel (" << x << ", " << y << ")";
  }
  EXPECT_EQ(majors.size(), pixels.size()) << "two pixels share a step";
}

INSTANTIATE_TEST_SUITE_P(Octants, RasterLine,
                         testing::Values(Segment{0, 0, 10, 3}, Segment{10, 3, 0, 0},
                                         Segment{3, 0, 5, 9}, Segment{5, 9, 3, 0},
                                         Segment{100, 100, 40, 80}, Segment{40, 120, 100, 100},
                                         Segment{20, 20, 17, 130}, Segment{300, 50, 310, 10},
                                         Segment{5, 5, 5, 5}, Segment{0, 0, 639, 479},
                                         Segment{639, 0, 0, 479}));

// --- Clipping -------------------------------------------------------------------------

// Each figure, drawn shifted by (dx, dy), lies inside [200, 440] × [140, 340] unshifted.
struct ClipCase {
  // Names the test and the picture files; the shift is added to the file name, so each shift of a
  // figure has its own.
  const char* name;
  std::function<void(Framebuffer&, int dx, int dy)> draw;
};

const std::vector<std::uint8_t>& StampImage() {
  static const std::vector<std::uint8_t> image = [] {
    Picture fb = Blank();
    platform::raster::FilledBar(*fb, 0, 0, 99, 49, 2);
    platform::raster::CircleOutline(*fb, 50, 25, 20, 14);
    platform::raster::Text(*fb, 4, 4, "Stamp", 15);
    std::vector<std::uint8_t> buffer(platform::raster::ImageBytes(0, 0, 99, 49));
    platform::raster::Capture(*fb, 0, 0, 99, 49, buffer.data());
    return buffer;
  }();
  return image;
}

// clang-format off
const ClipCase ClipCases[] = {
    {"Line", [](Framebuffer& fb, int dx, int dy) {
       platform::raster::Line(fb, 210 + dx, 150 + dy, 430 + dx, 330 + dy, 11);
     }},
    {"SteepLine", [](Framebuffer& fb, int dx, int dy) {
       platform::raster::Line(fb, 420 + dx, 145 + dy, 250 + dx, 335 + dy, 11);
     }},
    {"Rectangle", [](Framebuffer& fb, int dx, int dy) {
       platform::raster::RectangleOutline(fb, 220 + dx, 160 + dy, 420 + dx, 320 + dy, 13);
     }},
    {"Bar", [](Framebuffer& fb, int dx, int dy) {
       platform::raster::FilledBar(fb, 230 + dx, 170 + dy, 410 + dx, 310 + dy, 5);
     }},
    {"Circle", [](Framebuffer& fb, int dx, int dy) {
       platform::raster::CircleOutline(fb, 320 + dx, 240 + dy, 95, 15);
     }},
    {"PieSlice", [](Framebuffer& fb, int dx, int dy) {
       platform::raster::PieSlice(fb, 320 + dx, 240 + dy, 20, 250, 95, 15, true, 4);
     }},
    {"Text", [](Framebuffer& fb, int dx, int dy) {
       platform::raster::Text(fb, 210 + dx, 236 + dy, "Clip me at any edge", 15);
     }},
    {"Stamp", [](Framebuffer& fb, int dx, int dy) {
       platform::raster::Stamp(fb, 250 + dx, 200 + dy, StampImage().data());
     }},
};

// Applied to the range x 200 to 440, y 140 to 340: -300 gives x -100 to 140, across the left edge,
// and 330 gives x 530 to 770, across the right one at 639. Likewise -250 and 250 move y across the
// top and the bottom.
const std::pair<int, int> Shifts[] = {
    {-300, 0}, {0, -250}, {330, 0}, {0, 250}, {-350, -300}, {350, 200},  // partly off
    {2000, 0}, {0, -100000}, {-1000000, 1000000},                         // wholly off
};
// clang-format on

void PrintTo(const ClipCase& c, std::ostream* os) { *os << c.name; }

class RasterClip : public testing::TestWithParam<ClipCase> {};

// Drawing shifted partly or wholly off screen shows exactly the on-screen part of the
// same figure drawn in full.
TEST_P(RasterClip, ShowsOnlyTheOnScreenPartOfTheWholeFigure) {
  Picture whole = Blank();
  GetParam().draw(*whole, 0, 0);
  for (const auto& [dx, dy] : Shifts) {
    Picture shifted = Blank();
    GetParam().draw(*shifted, dx, dy);
    const Expected expected = [&, dx = dx, dy = dy](int x, int y) -> std::uint8_t {
      return platform::raster::OnScreen(x - dx, y - dy) ? whole->At(x - dx, y - dy) : 0;
    };
    EXPECT_TRUE(Matches(*shifted, expected,
                        std::string("clip-") + GetParam().name + "-" + std::to_string(dx) + "_" +
                            std::to_string(dy)));
  }
}

INSTANTIATE_TEST_SUITE_P(Figures, RasterClip, testing::ValuesIn(ClipCases),
                         [](const auto& param) { return std::string(param.param.name); });

// Coordinates at the ends of int: no overflow, no endless loop, the right pixels.
const PictureCase ExtremeCases[] = {
    {"LineCornerToCorner",
     [](Framebuffer& fb) { platform::raster::Line(fb, INT_MIN, INT_MIN, INT_MAX, INT_MAX, 15); },
     [](int x, int y) -> std::uint8_t { return x == y ? 15 : 0; }},
    {"LineAntiDiagonalMisses",
     [](Framebuffer& fb) { platform::raster::Line(fb, INT_MIN, INT_MAX, INT_MAX, INT_MIN, 15); },
     [](int, int) -> std::uint8_t { return 0; }},
    {"LineAcrossRow", [](Framebuffer& fb) { platform::raster::Line(fb, INT_MAX, 100, INT_MIN, 100, 15); },
     [](int, int y) -> std::uint8_t { return y == 100 ? 15 : 0; }},
    {"BarEverything",
     [](Framebuffer& fb) { platform::raster::FilledBar(fb, INT_MIN, INT_MAX, INT_MAX, INT_MIN, 15); },
     [](int, int) -> std::uint8_t { return 15; }},
    {"RectangleAround",
     [](Framebuffer& fb) { platform::raster::RectangleOutline(fb, INT_MIN, INT_MIN, INT_MAX, INT_MAX, 15); },
     [](int, int) -> std::uint8_t { return 0; }},
    {"RectangleTwoEdgesOn",
     [](Framebuffer& fb) { platform::raster::RectangleOutline(fb, -10, -10, Width - 1, Height - 1, 15); },
     [](int x, int y) -> std::uint8_t { return x == Width - 1 || y == Height - 1 ? 15 : 0; }},
    {"CircleHuge", [](Framebuffer& fb) { platform::raster::CircleOutline(fb, 300, 240, INT_MAX, 15); },
     [](int, int) -> std::uint8_t { return 0; }},
    {"CircleNearlyStraight",
     [](Framebuffer& fb) { platform::raster::CircleOutline(fb, -1000000, 240, 1000300, 15); },
     [](int x, int) -> std::uint8_t { return x == 300 ? 15 : 0; }},
    {"PieSliceHugeQuadrant",
     [](Framebuffer& fb) { platform::raster::PieSlice(fb, 300, 240, 0, 90, INT_MAX, 15, true, 15); },
     [](int x, int y) -> std::uint8_t { return x >= 300 && y <= 240 ? 15 : 0; }},
    {"PieSliceFarAway",
     [](Framebuffer& fb) { platform::raster::PieSlice(fb, INT_MIN, INT_MAX, 0, 359, INT_MAX, 15, true, 15); },
     [](int, int) -> std::uint8_t { return 0; }},
    {"TextFarRight", [](Framebuffer& fb) { platform::raster::Text(fb, INT_MAX - 3, 0, "ABC", 15); },
     [](int, int) -> std::uint8_t { return 0; }},
    {"TextFarLeft",
     [](Framebuffer& fb) { platform::raster::Text(fb, INT_MIN, 0, std::string(300, 'W'), 15); },
     [](int, int) -> std::uint8_t { return 0; }},
    {"StampFarAway",
     [](Framebuffer& fb) {
       platform::raster::Stamp(fb, INT_MAX, INT_MAX, StampImage().data());
       platform::raster::Stamp(fb, INT_MIN, INT_MIN, StampImage().data());
     },
     [](int, int) -> std::uint8_t { return 0; }},
};

// Runs the same test body over the second table. The picture files of both tables start with
// "picture-", so a name used in the first one must not return here.
INSTANTIATE_TEST_SUITE_P(IntLimits, RasterPicture, testing::ValuesIn(ExtremeCases),
                         [](const auto& param) { return std::string(param.param.name); });

// --- Circles --------------------------------------------------------------------------

TEST(RasterCircle, Radius180IsAClosedRingAtDistance180) {
  Picture fb = Blank();
  platform::raster::CircleOutline(*fb, 300, 240, 180, 15);
  const auto pixels = SetPixels(*fb);
  ASSERT_FALSE(pixels.empty());
  const PictureOnFailure picture(*fb, "circle-180");
  // Walk the ring in order of angle: each pixel touches the next (8-neighbours), the
  // last touches the first.
  std::vector<std::pair<double, std::pair<int, int>>> ring;
  for (const auto& [x, y] : pixels) {
    const double d = std::hypot(x - 300, y - 240);
    EXPECT_NEAR(d, 180, 0.5) << "pixel (" << x << ", " << y << ")";
    ring.push_back({std::atan2(240 - y, x - 300), {x, y}});
  }
  std::sort(ring.begin(), ring.end());
  for (std::size_t i = 0; i < ring.size(); ++i) {
    const auto [x0, y0] = ring[i].second;
    const auto [x1, y1] = ring[(i + 1) % ring.size()].second;
    EXPECT_TRUE(std::abs(x1 - x0) <= 1 && std::abs(y1 - y0) <= 1)
        << "gap between (" << x0 << ", " << y0 << ") and (" << x1 << ", " << y1 << ")";
  }
  // Each octant mirrors the others.
  for (const auto& [x, y] : pixels) {
    const int u = x - 300, v = y - 240;
    for (const auto& [a, b] : {std::pair{-u, v}, {u, -v}, {v, u}, {-v, -u}})
      EXPECT_TRUE(pixels.count({300 + a, 240 + b})) << "no mirror of (" << x << ", " << y << ")";
  }
}

// The small circles: radius 1 is the four pixels beside the centre (the midpoint rule
// puts (0, 1) on it and never reaches the diagonal), the centre itself stays clear;
// radius 0 is the centre pixel; a negative radius draws nothing.
TEST(RasterCircle, SmallRadii) {
  Picture fb = Blank();
  platform::raster::CircleOutline(*fb, 236, 94, 1, 15);
  EXPECT_EQ(SetPixels(*fb),
            (std::set<std::pair<int, int>>{{235, 94}, {237, 94}, {236, 93}, {236, 95}}));
  fb = Blank();
  platform::raster::CircleOutline(*fb, 10, 10, 0, 15);
  EXPECT_EQ(SetPixels(*fb), (std::set<std::pair<int, int>>{{10, 10}}));
  fb = Blank();
  platform::raster::CircleOutline(*fb, 10, 10, -5, 15);
  EXPECT_TRUE(SetPixels(*fb).empty());
}

// --- Pie slices -----------------------------------------------------------------------

constexpr int Cx = 300, Cy = 240, SweepRadius = 179;

// Distance from offset (X, Y), y up, to the wedge between the rays at a and b degrees
// (b - a ≤ 180); 0 inside.
double DistanceToWedge(double X, double Y, double a, double b) {
  const double ta = a * std::numbers::pi / 180, tb = b * std::numbers::pi / 180;
  // Two cross products: the point lies counterclockwise of the ray at a and clockwise of the ray
  // at b. For 0 to 90 degrees, (1, 1) gives 1 and 1 and is inside, (1, -1) gives -1 and is not.
  // Beyond 180 degrees the two conditions no longer describe the wedge.
  const bool inside =
      std::cos(ta) * Y - std::sin(ta) * X >= 0 && std::sin(tb) * X - std::cos(tb) * Y >= 0;
  if (inside) return 0;
  // Distance to a ray that starts at the centre and never ends. If the point lies behind the
  // start, the centre is nearest: for the ray at 0 degrees, (3, 4) is 4 away and (-3, 4) is 5. The
  // slice's radius therefore plays no part here.
  const auto toRay = [&](double t) {
    const double along = X * std::cos(t) + Y * std::sin(t);
    return along <= 0 ? std::hypot(X, Y) : std::abs(Y * std::cos(t) - X * std::sin(t));
  };
  return std::min(toRay(ta), toRay(tb));
}

// The sweep draws (a, a+1) for a = 360 down to 0: that wipes the whole disc inside
// radius 178 and never reaches the circle of radius 180 around it.
TEST(RasterPieSlice, OneRevolutionCoversTheDiscAndStaysInsideTheRing) {
  Picture fb = Blank();
  for (int a = 360; a >= 0; --a) platform::raster::PieSlice(*fb, Cx, Cy, a, a + 1, SweepRadius, 9, true, 9);
  const Expected expected = [&](int x, int y) -> std::uint8_t {
    const double d = std::hypot(x - Cx, y - Cy);
    if (d < 178.5) return 9;
    if (d >= 179.5) return 0;
    return fb->At(x, y);  // the rim between: either
  };
  EXPECT_TRUE(Matches(*fb, expected, "pie-revolution"));
}

// Each 1-degree slice is a thin wedge from the centre: its pixels lie within a pixel
// and a half of the wedge (the radii are rounded to pixels), it holds the centre, and
// it is filled out to the rim.
TEST(RasterPieSlice, EachOneDegreeSliceIsAThinWedge) {
  Picture fb = Blank();
  for (int a = 0; a <= 360; ++a) {
    fb->Clear();
    fb->ForgetChanges();
    platform::raster::PieSlice(*fb, Cx, Cy, a, a + 1, SweepRadius, 9, true, 9);
    const platform::raster::Rect box = fb->Dirty();
    ASSERT_FALSE(box.Empty());
    double worst = 0;
    for (int y = box.y0; y <= box.y1; ++y)
      for (int x = box.x0; x <= box.x1; ++x)
        if (fb->At(x, y) != 0) worst = std::max(worst, DistanceToWedge(x - Cx, Cy - y, a, a + 1));
    const double mid = (a + 0.5) * std::numbers::pi / 180;
    bool filled = true;
    for (const double t : {100.0, 140.0, 177.0}) {  // where the wedge is over a pixel wide
      const int x = static_cast<int>(std::lround(Cx + t * std::cos(mid)));
      const int y = static_cast<int>(std::lround(Cy - t * std::sin(mid)));
      filled = filled && fb->At(x, y) == 9;
    }
    if (worst > 1.5 || fb->At(Cx, Cy) != 9 || !filled) {
      ADD_FAILURE() << "slice (" << a << ", " << a + 1 << "): farthest pixel " << worst
                    << " from the wedge, centre " << int(fb->At(Cx, Cy)) << ", filled " << filled
                    << "; see " << SavePicture(*fb, "pie-slice-" + std::to_string(a));
      return;
    }
  }
}

struct SliceCase {
  const char* name;
  int start, end;
  // Inside directions must show the fill colour, outside ones the untouched background.
  std::vector<int> inside, outside;  // directions in degrees, probed at radius 100
};

// A slice runs counterclockwise from start to end, through 0 if end is the smaller: 200 to 20
// covers 270 and 0 but not 90. 405 to 450 stands for 45 to 90, and -90 to -45 for 270 to 315. The
// probes keep at least a degree, about 1.75 pixels at radius 100, from the radii, which have the
// outline's colour.
const SliceCase SliceCases[] = {
    {"Quadrant", 0, 90, {1, 45, 89}, {91, 180, 270, 359}},
    {"ThroughZero", 350, 10, {352, 0, 8}, {12, 90, 180, 348}},
    {"EndBelowStartWraps", 200, 20, {210, 270, 0, 18}, {22, 90, 198}},
    {"ThreeQuarters", 0, 270, {10, 100, 190, 260}, {280, 315, 350}},
    {"HalfThroughZero", 270, 90, {280, 0, 80}, {100, 180, 260}},
    {"AnglesAbove360", 405, 450, {50, 85}, {40, 95, 225}},
    {"NegativeAngles", -90, -45, {275, 310}, {265, 320, 90}},
    {"FullTurn", 0, 360, {5, 90, 180, 270, 355}, {}},
    {"SameDirectionIsARay", 30, 30, {}, {25, 35, 210}},
};

void PrintTo(const SliceCase& c, std::ostream* os) { *os << c.name; }

class RasterSlice : public testing::TestWithParam<SliceCase> {};

TEST_P(RasterSlice, FillsTheDirectionsBetweenStartAndEnd) {
  const SliceCase& c = GetParam();
  Picture fb = Blank();
  platform::raster::PieSlice(*fb, Cx, Cy, c.start, c.end, 150, 15, true, 4);
  const auto probe = [&](int deg) {
    const double t = deg * std::numbers::pi / 180;
    return fb->At(static_cast<int>(std::lround(Cx + 100 * std::cos(t))),
                  static_cast<int>(std::lround(Cy - 100 * std::sin(t))));
  };
  const PictureOnFailure picture(*fb, std::string("slice-") + c.name);
  for (const int deg : c.inside) EXPECT_EQ(probe(deg), 4) << deg << " degrees";
  for (const int deg : c.outside) EXPECT_EQ(probe(deg), 0) << deg << " degrees";
}

INSTANTIATE_TEST_SUITE_P(Angles, RasterSlice, testing::ValuesIn(SliceCases),
                         [](const auto& param) { return std::string(param.param.name); });

// Angles are directions: a turn more or less draws the same pixels.
TEST(RasterPieSlice, AnglesAreTakenModulo360) {
  const std::pair<std::pair<int, int>, std::pair<int, int>> same[] = {
      {{360, 361}, {0, 1}},  {{359, 360}, {359, 0}},   {{720, 721}, {0, 1}},
      {{-1, 0}, {359, 360}}, {{-90, -45}, {270, 315}}, {{400, 30}, {40, 390}},
  };
  for (const auto& [a, b] : same) {
    Picture first = Blank(), second = Blank();
    platform::raster::PieSlice(*first, Cx, Cy, a.first, a.second, SweepRadius, 9, true, 9);
    platform::raster::PieSlice(*second, Cx, Cy, b.first, b.second, SweepRadius, 9, true, 9);
    EXPECT_TRUE(Matches(
        *first, [&](int x, int y) { return second->At(x, y); },
        "slice-mod360-" + std::to_string(a.first) + "_" + std::to_string(a.second)));
  }
}

// Fill first, then the outline over it: both radii in the outline colour.
TEST(RasterPieSlice, OutlinesBothRadiiOverTheFill) {
  for (const bool fill : {true, false}) {
    Picture fb = Blank();
    platform::raster::PieSlice(*fb, Cx, Cy, 0, 90, 100, 15, fill, 4);
    const PictureOnFailure picture(*fb, fill ? "slice-outline-filled" : "slice-outline-only");
    for (int t = 0; t <= 100; ++t) {
      EXPECT_EQ(fb->At(Cx + t, Cy), 15) << "start radius at " << t;
      EXPECT_EQ(fb->At(Cx, Cy - t), 15) << "end radius at " << t;
    }
    EXPECT_EQ(fb->At(Cx + 35, Cy - 35), fill ? 4 : 0);
  }
}

// The arc is the part of the midpoint circle inside the slice, in the outline colour;
// the rest of that circle stays clear (but for a pixel and a half beside each radius,
// where a rounded end point may sit).
TEST(RasterPieSlice, ArcIsTheMidpointCircleInsideTheSlice) {
  struct Arc {
    int start, end, r;
  };
  for (const Arc arc : {Arc{0, 90, 100}, Arc{30, 31, 179}, Arc{350, 10, 179}, Arc{100, 300, 150}}) {
    Picture fb = Blank(), ring = Blank();
    platform::raster::PieSlice(*fb, Cx, Cy, arc.start, arc.end, arc.r, 15, true, 4);
    platform::raster::CircleOutline(*ring, Cx, Cy, arc.r, 15);
    const PictureOnFailure picture(
        *fb, "slice-arc-" + std::to_string(arc.start) + "_" + std::to_string(arc.end));
    const double sweep = (arc.end - arc.start + 360) % 360;
    const double margin = 1.5 / arc.r * 180 / std::numbers::pi;
    for (const auto& [x, y] : SetPixels(*ring)) {
      const double deg = std::atan2(Cy - y, x - Cx) * 180 / std::numbers::pi;
      const double offset = std::fmod(deg - arc.start + 720, 360);
      if (offset <= sweep) {
        EXPECT_EQ(fb->At(x, y), 15) << "arc at (" << x << ", " << y << ")";
      } else if (offset > sweep + margin && offset < 360 - margin) {
        EXPECT_EQ(fb->At(x, y), 0) << "beyond the arc at (" << x << ", " << y << ")";
      }
    }
  }
}

// PieSlice keeps each slice as the spans it was worked out as: drawn from them, first
// and again, a slice writes exactly what working it out afresh writes, over a patterned
// background, changed box included.
TEST(RasterPieSlice, KeptSpansDrawWhatWorkingItOutAfreshDraws) {
  struct Slice {
    int cx, cy, start, end, r;
    std::uint8_t outline;
    bool fill;
    std::uint8_t fillColor;
  };
  std::vector<Slice> slices;
  for (const int a : {360, 359, 271, 180, 135, 90, 46, 45, 1, 0})
    for (const std::uint8_t color : {9, 0}) slices.push_back({Cx, Cy, a, a + 1, SweepRadius, color, true, color});
  const Slice others[] = {
      {Cx, Cy, 20, 250, 95, 15, true, 4},     {Cx, Cy, 0, 90, 100, 15, false, 4},
      {Cx, Cy, 350, 10, 179, 0, true, 12},    {Cx, Cy, 30, 30, 150, 15, true, 15},
      {Cx, Cy, 0, 360, 60, 14, true, 2},      {Cx, Cy, -90, -45, 120, 9, true, 0},
      {Cx, Cy, 100, 300, 0, 15, true, 4},     {Cx, Cy, 10, 11, 1, 15, true, 15},
      {5, 470, 0, 180, 200, 11, true, 3},     {700, -20, 180, 270, 300, 13, true, 13},
      {300, 240, 0, 90, INT_MAX, 15, true, 7}, {INT_MIN, INT_MAX, 0, 359, INT_MAX, 15, true, 15},
  };
  slices.insert(slices.end(), std::begin(others), std::end(others));
  const auto background = [](Framebuffer& fb) {
    for (int y = 0; y < Height; y += 3) platform::raster::Line(fb, 0, y, Width - 1, y, static_cast<std::uint8_t>(y % 16));
    fb.ForgetChanges();
  };
  for (const Slice& s : slices) {
    const std::string name = "slice-kept-" + std::to_string(s.cx) + "_" + std::to_string(s.cy) + "_" +
                             std::to_string(s.start) + "_" + std::to_string(s.end) + "_" + std::to_string(s.r);
    Picture direct = Blank();
    background(*direct);
    platform::raster::PieSliceDirect(*direct, s.cx, s.cy, s.start, s.end, s.r, s.outline, s.fill, s.fillColor);
    for (const char* round : {"first", "again"}) {
      Picture kept = Blank();
      background(*kept);
      platform::raster::PieSlice(*kept, s.cx, s.cy, s.start, s.end, s.r, s.outline, s.fill, s.fillColor);
      const std::string what = name + "-" + round;
      ASSERT_TRUE(Matches(*kept, [&](int x, int y) { return direct->At(x, y); }, what));
      const auto box = [](const platform::raster::Rect& r) { return std::vector<int>{r.x0, r.y0, r.x1, r.y1}; };
      EXPECT_EQ(box(kept->Dirty()), box(direct->Dirty())) << what;
    }
  }
}

// --- Shrinking ------------------------------------------------------------------------

// A shrunk picture kept up to date by shrinking again only the shown pixels that stand
// for changed ones is the picture shrunk whole, at the sizes the page and the terminals
// show (a beam's slice, a text, a lone pixel at the far corner, a box's outline).
TEST(RasterShrink, RedrawingTheShownSpansOfAChangeIsShrinkingTheWholeAgain) {
  const std::vector<std::function<void(Framebuffer&)>> changes = {
      [](Framebuffer& fb) { platform::raster::PieSlice(fb, 300, 240, 37, 38, 179, 9, true, 9); },
      [](Framebuffer& fb) { platform::raster::Text(fb, 1, 50, "Acquired unknown object", 12); },
      [](Framebuffer& fb) { fb.Set(Width - 1, Height - 1, 15); },
      [](Framebuffer& fb) { platform::raster::RectangleOutline(fb, 25, 370, 120, 410, 0); },
  };
  for (const auto& [width, height] : {std::pair{543, 407}, {608, 456}, {320, 240}, {639, 479}, {160, 120}}) {
    Picture fb = Blank();
    platform::raster::CircleOutline(*fb, 300, 240, 180, 9);
    platform::raster::RectangleOutline(*fb, 25, 370, 120, 410, 12);
    std::vector<std::uint8_t> kept(static_cast<std::size_t>(width) * height);
    platform::raster::ShrinkSpans(fb->Pixels(), width, height, platform::raster::ShownSpans(fb->DirtyRows(), width, height), kept.data());
    for (std::size_t c = 0; c < changes.size(); ++c) {
      fb->ForgetChanges();
      changes[c](*fb);
      platform::raster::ShrinkSpans(fb->Pixels(), width, height, platform::raster::ShownSpans(fb->DirtyRows(), width, height), kept.data());
      std::vector<std::uint8_t> whole;
      platform::raster::ShrinkInto(fb->Pixels(), width, height, {0, 0, width - 1, height - 1}, whole);
      ASSERT_EQ(kept, whole) << width << " × " << height << ", change " << c;
    }
  }
}

// --- Images ---------------------------------------------------------------------------

// Spans are written in words where they are long enough: every length, at every
// alignment, writes its pixels and no other, and is marked changed as it is.
TEST(RasterSpans, EveryLengthWritesExactlyItsPixelsAndMarksThem) {
  for (int length = 1; length <= 40; ++length) {
    for (const int x0 : {0, 1, 3, 7, 100, platform::raster::Width - length}) {
      platform::raster::Framebuffer fb;
      platform::raster::FilledBar(fb, 0, 9, platform::raster::Width - 1, 11, 5);
      fb.ForgetChanges();
      const int x1 = x0 + length - 1;
      platform::raster::FilledBar(fb, x0, 10, x1, 10, 12);
      for (int y = 9; y <= 11; ++y)
        for (int x = 0; x < platform::raster::Width; ++x)
          ASSERT_EQ(fb.At(x, y), y == 10 && x >= x0 && x <= x1 ? 12 : 5)
              << "length " << length << " from " << x0 << ", pixel " << x << "," << y;
      const platform::raster::Rect& box = fb.Dirty();
      EXPECT_TRUE(box.x0 == x0 && box.x1 == x1 && box.y0 == 10 && box.y1 == 10) << "length " << length;
      EXPECT_EQ(fb.DirtyRows().Left(10), x0);
      EXPECT_EQ(fb.DirtyRows().Right(10), x1);
      EXPECT_GT(fb.DirtyRows().Left(9), fb.DirtyRows().Right(9));
    }
  }
}

TEST(RasterImage, BufferSizeCoversTheBoxOrIsZeroWhenTooLarge) {
  EXPECT_EQ(platform::raster::ImageBytes(230, 90, 260, 110), platform::raster::ImageBytes(260, 110, 230, 90));
  EXPECT_GE(platform::raster::ImageBytes(230, 90, 260, 110), 31 * 21);
  EXPECT_GE(platform::raster::ImageBytes(0, 0, 0, 0), 1);
  EXPECT_GE(platform::raster::ImageBytes(0, 0, 199, 199), 200 * 200);
  EXPECT_EQ(platform::raster::ImageBytes(0, 0, Width - 1, Height - 1), 0);  // 300 KB does not fit
  EXPECT_EQ(platform::raster::ImageBytes(INT_MIN, INT_MIN, INT_MAX, INT_MAX), 0);
  EXPECT_EQ(platform::raster::ImageBytes(0, 0, 70000, 0), 0);
}

// A captured area stamped back restores it exactly, black pixels included, and
// touches nothing around it.
TEST(RasterImage, CaptureThenStampRestoresTheAreaExactly) {
  Picture original = Blank();
  platform::raster::CircleOutline(*original, 130, 120, 25, 14);
  platform::raster::Text(*original, 100, 100, "Pix", 15);
  platform::raster::Line(*original, 90, 150, 170, 95, 12);
  platform::raster::PieSlice(*original, 300, 240, 0, 30, 100, 9, true, 1);
  std::vector<std::uint8_t> buffer(platform::raster::ImageBytes(100, 100, 160, 140));
  platform::raster::Capture(*original, 160, 140, 100, 100, buffer.data());

  Picture fb = Blank();
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < Width; ++x) fb->Set(x, y, original->At(x, y));
  platform::raster::FilledBar(*fb, 100, 100, 160, 140, 7);  // wipe the area, black pixels too
  platform::raster::Stamp(*fb, 100, 100, buffer.data());
  EXPECT_TRUE(Matches(
      *fb, [&](int x, int y) { return original->At(x, y); }, "image-restore"));
}

TEST(RasterImage, CaptureOutsideTheScreenIsBlackAndStampsBlack) {
  Picture fb = Blank();
  platform::raster::FilledBar(*fb, 0, 0, Width - 1, Height - 1, 15);
  std::vector<std::uint8_t> buffer(platform::raster::ImageBytes(-5, -5, 4, 4));
  platform::raster::Capture(*fb, -5, -5, 4, 4, buffer.data());
  platform::raster::Stamp(*fb, 100, 100, buffer.data());
  // The box (100..109, 100..109) holds the capture: white where it was on screen (its
  // lower right quarter), black where it was off.
  const Expected expected = [](int x, int y) -> std::uint8_t {
    const bool box = Within(x, 100, 109) && Within(y, 100, 109);
    return box && (x < 105 || y < 105) ? 0 : 15;
  };
  EXPECT_TRUE(Matches(*fb, expected, "image-offscreen"));
}

TEST(RasterImage, NullBuffersDoNothing) {
  Picture fb = Blank();
  platform::raster::Text(*fb, 10, 10, "untouched", 15);
  Picture before = Blank();
  platform::raster::Text(*before, 10, 10, "untouched", 15);
  platform::raster::Capture(*fb, 0, 0, 20, 20, nullptr);
  platform::raster::Stamp(*fb, 0, 0, nullptr);
  EXPECT_TRUE(Matches(
      *fb, [&](int x, int y) { return before->At(x, y); }, "image-null"));

  std::vector<std::uint8_t> buffer(16, 0xAB);  // a box too large to capture leaves it alone
  platform::raster::Capture(*fb, 0, 0, Width - 1, Height - 1, buffer.data());
  EXPECT_EQ(buffer, std::vector<std::uint8_t>(16, 0xAB));
}

// --- PNG ------------------------------------------------------------------------------

std::uint32_t Big32(const std::vector<std::uint8_t>& b, std::size_t at) {
  // PNG stores its numbers with the highest byte first. Each shifted byte is widened to unsigned
  // first, so that a top byte of 0x80 or more does not land in the sign bit of an int. All four
  // bytes must lie within the vector.
  return std::uint32_t(b[at]) << 24 | std::uint32_t(b[at + 1]) << 16 |
         std::uint32_t(b[at + 2]) << 8 | b[at + 3];
}

// Bit by bit, independent of the writer's table.
std::uint32_t SlowCrc(const std::uint8_t* data, std::size_t size) {
  // CRC-32 as PNG uses it: starts with all bits set, takes the lowest bit first and is inverted at
  // the end.
  std::uint32_t crc = 0xFFFFFFFF;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    // 0u - (crc & 1) is all ones if the lowest bit is set and 0 if not, so the polynomial is mixed
    // in just for a set bit, without a branch.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

// Reads back what the writer made: signature, chunk CRCs, the header, the zlib stream
// and the scaled RGB pixels in it.
TEST(RasterPng, WritesAValidScaledRgbPicture) {
  const std::uint8_t indices[] = {0,  9,  12, 15, 1, 2,  3, 4, 5,  6,  7, 8,
                                  10, 11, 13, 14, 0, 15, 9, 9, 12, 12, 1, 0};
  const int width = 6, height = 4, scale = 3;
  const std::string path = PicturePath("png-roundtrip");
  ASSERT_TRUE(platform::raster::WritePng(path, indices, width, height, scale));
  std::ifstream file(path, std::ios::binary);
  const std::vector<std::uint8_t> png{std::istreambuf_iterator<char>(file), {}};

  const std::vector<std::uint8_t> signature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  ASSERT_GE(png.size(), 8u);
  ASSERT_TRUE(std::equal(signature.begin(), signature.end(), png.begin()));
  std::vector<std::string> types;
  std::vector<std::uint8_t> ihdr, idat;
  for (std::size_t at = 8; at + 12 <= png.size();) {
    const std::uint32_t length = Big32(png, at);
    ASSERT_LE(at + 12 + length, png.size());
    const std::string type(png.begin() + at + 4, png.begin() + at + 8);
    EXPECT_EQ(Big32(png, at + 8 + length), SlowCrc(&png[at + 4], length + 4)) << type;
    const std::vector<std::uint8_t> data(png.begin() + at + 8, png.begin() + at + 8 + length);
    if (type == "IHDR") ihdr = data;
    if (type == "IDAT") idat.insert(idat.end(), data.begin(), data.end());
    types.push_back(type);
    at += 12 + length;
  }
  ASSERT_FALSE(types.empty());
  EXPECT_EQ(types.front(), "IHDR");
  EXPECT_EQ(types.back(), "IEND");
  ASSERT_EQ(ihdr.size(), 13u);
  EXPECT_EQ(Big32(ihdr, 0), std::uint32_t(width * scale));
  EXPECT_EQ(Big32(ihdr, 4), std::uint32_t(height * scale));
  EXPECT_EQ(ihdr[8], 8);  // bits per sample
  EXPECT_EQ(ihdr[9], 2);  // RGB

  // zlib: read back whole, its Adler-32 checked.
  const std::vector<std::uint8_t> raw = Inflate(idat);
  ASSERT_FALSE(raw.empty()) << "not a valid zlib stream";

  const std::size_t stride = 1 + 3 * width * scale;
  ASSERT_EQ(raw.size(), stride * height * scale);
  for (int y = 0; y < height * scale; ++y) {
    EXPECT_EQ(raw[y * stride], 0) << "filter of row " << y;
    for (int x = 0; x < width * scale; ++x) {
      const std::uint32_t rgb = platform::raster::Palette[indices[(y / scale) * width + x / scale]];
      const std::uint8_t* p = &raw[y * stride + 1 + 3 * x];
      EXPECT_EQ(std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2], rgb) << x << ", " << y;
    }
  }
}

TEST(RasterPng, RefusesWhatMakesNoPicture) {
  const std::uint8_t pixel = 1;
  const std::string path = PicturePath("png-refused");
  EXPECT_FALSE(platform::raster::WritePng(path, nullptr, 1, 1));
  EXPECT_FALSE(platform::raster::WritePng(path, &pixel, 0, 1));
  EXPECT_FALSE(platform::raster::WritePng(path, &pixel, 1, 1, 0));
  EXPECT_FALSE(platform::raster::WritePng(std::string(TEST_OUTPUT_DIR) + "/no/such/dir/x.png", &pixel, 1, 1));
}

}  // namespace

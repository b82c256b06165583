#pragma once
// Inside the rasterizer: the pie slices worked out once and kept as rows of spans.
// Not for use outside core/raster.

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "core/raster/Framebuffer.h"
#include "core/raster/PieSliceParts.h"

namespace platform::raster::detail {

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

inline void DrawSpans(Framebuffer& fb, const SliceSpans& shape, std::uint8_t color) {
  fb.SetSpans(shape.spans.data(), shape.spans.size(), color, shape.box);
}

}  // namespace platform::raster::detail

#include "present/Presenter.h"

#include <array>
#include <bit>
#include <cstring>
#include <limits>

#include "core/raster/Draw.h"

namespace platform::presenter {
namespace {

// The pictures, each cleared in place by a fresh run (too large to be made afresh).
raster::Framebuffer framebuffer;
raster::TextLog texts;
std::array<std::uint8_t, raster::Width * raster::Height> shown{};
// The frame's flashes are drawn here, over black, and wiped again after composing.
raster::Framebuffer glowLayer;
// The part of the screen composed for a frame, and the part of it that changed:
// scratch, filled afresh for every frame.
raster::RowSpans area, changed;

// Everything else a run of the presenter keeps, with its starting values: a display
// attached or a fresh run starts from a new one.
struct State {
  std::unique_ptr<Display> display;
  std::uint64_t nextFrameMs = 0;
  // For a display whose frames keep to the clock: frame `framesSinceOrigin` is due
  // `framesSinceOrigin` periods after `originMs`.
  std::uint64_t originMs = 0;
  std::uint64_t framesSinceOrigin = 0;
  bool firstFrame = true;
  // The flashes. `candidate` is the last primitive drawn, when it drew in a colour and
  // may still be drawn over; `flashes` is a ring of the newest flashes made since the
  // last frame: `flashCount` of them (at most MaxFlashes), the next one goes to
  // `nextFlash`.
  raster::Shape candidate;
  std::array<raster::Shape, MaxFlashes> flashes{};
  int flashCount = 0;
  int nextFlash = 0;
  // What glowed in the frame last shown: it must be shown again as it is now.
  raster::RowSpans glowShown;
};
State state;

bool FramePending() {
  return state.firstFrame || !framebuffer.Dirty().Empty() || state.flashCount > 0 || !state.glowShown.Empty();
}

// Composing a row: the framebuffer's pixel where it is not black, else the glow's;
// eight pixels at a time, a row's bytes read as words (the lowest address lowest).
static_assert(std::endian::native == std::endian::little);
using Word = std::uint64_t;
constexpr int WordPixels = sizeof(Word);

Word Load(const std::uint8_t* at) {
  Word word;
  std::memcpy(&word, at, sizeof word);
  return word;
}

// 0xff in each byte of `p` that is not zero, 0 in the others.
Word NonZeroBytes(Word p) {
  constexpr Word Low7 = 0x7f7f7f7f7f7f7f7fULL;
  const Word high = (((p & Low7) + Low7) | p) & ~Low7;
  return (high >> 7) * 0xff;
}

Word Composed(Word p, Word g) { return p | (g & ~NonZeroBytes(p)); }
std::uint8_t Composed(std::uint8_t p, std::uint8_t g) { return p != 0 ? p : g; }

// The first x in [from, to] where the composed pixel differs from the shown one, or
// to + 1 where none does.
int FirstChange(const std::uint8_t* p, const std::uint8_t* g, const std::uint8_t* s, int from, int to) {
  int x = from;
  for (; x + WordPixels - 1 <= to; x += WordPixels) {
    const Word differs = Composed(Load(p + x), Load(g + x)) ^ Load(s + x);
    if (differs != 0) return x + std::countr_zero(differs) / 8;
  }
  while (x <= to && Composed(p[x], g[x]) == s[x]) ++x;
  return x;
}

// The last x in [from, to] where the composed pixel differs, given that it does at `from`.
int LastChange(const std::uint8_t* p, const std::uint8_t* g, const std::uint8_t* s, int from, int to) {
  int x = to;
  for (; x - WordPixels + 1 >= from; x -= WordPixels) {
    const int at = x - WordPixels + 1;
    const Word differs = Composed(Load(p + at), Load(g + at)) ^ Load(s + at);
    if (differs != 0) return x - std::countl_zero(differs) / 8;
  }
  while (Composed(p[x], g[x]) == s[x]) --x;
  return x;
}

void Compose(const std::uint8_t* p, const std::uint8_t* g, std::uint8_t* s, int from, int to) {
  int x = from;
  for (; x + WordPixels - 1 <= to; x += WordPixels) {
    const Word word = Composed(Load(p + x), Load(g + x));
    std::memcpy(s + x, &word, sizeof word);
  }
  for (; x <= to; ++x) s[x] = Composed(p[x], g[x]);
}

// Draws the frame's flashes into the glow layer, oldest first, and returns where.
const raster::RowSpans& DrawFlashes() {
  glowLayer.ForgetChanges();
  for (int k = 0; k < state.flashCount; ++k)
    raster::Draw(glowLayer,
                 state.flashes[(state.nextFlash - state.flashCount + k + MaxFlashes) % MaxFlashes]);
  state.flashCount = 0;
  return glowLayer.DirtyRows();
}

// Kept out of line: PresentIfDue, called at every poll, mostly finds nothing due.
[[gnu::noinline]] void Present(std::uint64_t nowMs) {
  const raster::RowSpans& glow = DrawFlashes();
  // Only the rows' spans that were written, glow or glowed are looked at.
  area.Clear();
  if (state.firstFrame) {
    area.Add(raster::Rect::Screen());
  } else {
    area.Add(framebuffer.DirtyRows());
    area.Add(state.glowShown);
    area.Add(glow);
  }
  changed.Clear();
  const std::uint8_t* pixels = framebuffer.Pixels();
  const std::uint8_t* glowing = glowLayer.Pixels();
  for (int y = area.Box().y0; y <= area.Box().y1; ++y) {
    const int row = y * raster::Width;
    const std::uint8_t* p = pixels + row;
    const std::uint8_t* g = glowing + row;
    std::uint8_t* s = shown.data() + row;
    // The first and the last pixel of the row's span that changed, then everything
    // between them.
    const int left = area.Left(y), right = area.Right(y);
    const int first = FirstChange(p, g, s, left, right);
    if (first > right) continue;
    const int last = LastChange(p, g, s, first, right);
    Compose(p, g, s, first, last);
    changed.Add(first, last, y);
  }
  const raster::RowSpans& glowShown = state.glowShown = glow;
  for (int y = glowShown.Box().y0; y <= glowShown.Box().y1; ++y)
    if (glowShown.Left(y) <= glowShown.Right(y))
      raster::FilledBar(glowLayer, glowShown.Left(y), y, glowShown.Right(y), y, 0);
  if (state.firstFrame) {
    changed.Clear();
    changed.Add(raster::Rect::Screen());
  }
  framebuffer.ForgetChanges();
  state.firstFrame = false;
  Display& display = *state.display;
  if (!changed.Empty()) display.Show(shown.data(), changed, texts);
  const auto fps = static_cast<std::uint64_t>(display.FramesPerSecond() > 0 ? display.FramesPerSecond() : 60);
  if (!display.FramesOnTheClock()) {
    state.nextFrameMs = nowMs + 1000 / fps;
    return;
  }
  // A frame later than the one after it starts the count again.
  auto due = [fps](std::uint64_t frames) { return state.originMs + frames * 1000 / fps; };
  if (state.framesSinceOrigin == 0 || nowMs >= due(state.framesSinceOrigin + 1)) {
    state.originMs = nowMs;
    state.framesSinceOrigin = 0;
  }
  state.nextFrameMs = due(++state.framesSinceOrigin);
}

}  // namespace

raster::Framebuffer& Framebuffer() { return framebuffer; }

void Drawing(const raster::Shape& shape) {
  raster::Shape& candidate = state.candidate;
  if (candidate.kind != raster::Shape::Kind::Other && shape.Black() && shape.SameOutline(candidate)) {
    state.flashes[state.nextFlash] = candidate;
    state.nextFlash = (state.nextFlash + 1) % MaxFlashes;
    if (state.flashCount < MaxFlashes) ++state.flashCount;
    candidate = {};
    return;
  }
  candidate = shape.Black() ? raster::Shape{} : shape;
}

raster::TextLog& Texts() { return texts; }

void Attach(std::unique_ptr<Display> display) {
  state = {};
  state.display = std::move(display);
}

Display* Active() { return state.display.get(); }

void PresentIfDue(std::uint64_t nowMs) {
  if (state.display && nowMs >= state.nextFrameMs && FramePending()) Present(nowMs);
}

std::uint64_t NextFrameMs() {
  if (!state.display || !FramePending()) return std::numeric_limits<std::uint64_t>::max();
  return state.nextFrameMs;
}

std::uint64_t FrameDueMs() { return state.display ? state.nextFrameMs : 0; }

const std::uint8_t* LastFrame() { return shown.data(); }

void Reset() {
  state = {};
  framebuffer.Clear();
  texts.Clear();
  shown.fill(0);
}

}  // namespace platform::presenter

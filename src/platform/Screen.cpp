#include "platform/Screen.h"

#include <array>
#include <limits>

namespace platform::screen {
namespace {

raster::Framebuffer framebuffer;
std::array<std::uint8_t, raster::Width * raster::Height> shown{};
std::unique_ptr<Display> display;
std::uint64_t nextFrameMs = 0;
bool firstFrame = true;
// What glowed in the frame last shown: it must be shown again as it is now.
raster::Rect glowShown;

bool FramePending() {
  return firstFrame || !framebuffer.Dirty().Empty() || !framebuffer.GlowBox().Empty() ||
         !glowShown.Empty();
}

void Present(std::uint64_t nowMs) {
  raster::Rect area = framebuffer.Dirty();
  area.Add(glowShown);
  area.Add(framebuffer.GlowBox());
  if (firstFrame) area = raster::Rect::Screen();
  raster::Rect changed;
  const std::uint8_t* pixels = framebuffer.Pixels();
  const std::uint8_t* glow = framebuffer.Glow();
  if (!area.Empty()) {
    for (int y = area.y0; y <= area.y1; ++y) {
      const int row = y * raster::Width;
      for (int x = area.x0; x <= area.x1; ++x) {
        const int i = row + x;
        const std::uint8_t value = pixels[i] != 0 ? pixels[i] : glow[i];
        if (shown[i] != value) {
          shown[i] = value;
          changed.Add(x, y);
        }
      }
    }
  }
  if (firstFrame) changed = raster::Rect::Screen();
  glowShown = framebuffer.GlowBox();
  framebuffer.ForgetChanges();
  firstFrame = false;
  if (!changed.Empty()) display->Show(shown.data(), changed);
  const int fps = display->FramesPerSecond() > 0 ? display->FramesPerSecond() : 60;
  nextFrameMs = nowMs + static_cast<std::uint64_t>(1000 / fps);
}

}  // namespace

raster::Framebuffer& Framebuffer() { return framebuffer; }

void Attach(std::unique_ptr<Display> newDisplay) {
  display = std::move(newDisplay);
  firstFrame = true;
  glowShown = {};
  nextFrameMs = 0;
}

Display* Active() { return display.get(); }

void Service(std::uint64_t nowMs) {
  if (!display) return;
  display->Pump();
  if (nowMs >= nextFrameMs && FramePending()) Present(nowMs);
}

std::uint64_t NextFrameMs() {
  if (!display || !FramePending()) return std::numeric_limits<std::uint64_t>::max();
  return nextFrameMs;
}

const std::uint8_t* LastFrame() { return shown.data(); }

void Reset() {
  display.reset();
  framebuffer.Clear();
  shown.fill(0);
  firstFrame = true;
  glowShown = {};
  nextFrameMs = 0;
}

}  // namespace platform::screen

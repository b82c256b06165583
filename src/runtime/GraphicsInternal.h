#pragma once
// For the machines and the runtime, not the program: the graphics service's reset for a
// fresh run, whether it started, and where its drawing goes.

#include <cstdint>
#include <string_view>

#include "core/raster/Shape.h"

namespace platform::graphics {

// Graphics not started, settings at their defaults (a fresh run).
void Reset();

bool Started();

// Where a drawing request goes once it is checked and its settings applied. The
// picture unless another is put in its place: one that does nothing keeps every check
// and setting of a run whose pictures no one looks at, at a fraction of the cost.
// Kept across Reset.
struct Canvas {
  void (*shape)(const raster::Shape&);
  void (*text)(int x, int y, std::string_view text, std::uint8_t color);
  void (*image)(int x, int y, const void* image);
};
// The shapes told to the presenter and drawn into its framebuffer, the texts logged
// as standing there too.
extern const Canvas Picture;
void DrawOn(const Canvas& canvas);

}  // namespace platform::graphics

#pragma once
// Drawing primitives on the framebuffer. Pure: no devices, no drawing state (pie
// slices keep the spans they were worked out as, which changes no pixel); every
// primitive clips at the screen's edges, writing through Framebuffer::Set or SetSpans.

#include <cstdint>
#include <string_view>

#include "core/raster/Framebuffer.h"

namespace platform::raster {

// Solid line of thickness 1, both ends included.
void Line(Framebuffer& fb, int x1, int y1, int x2, int y2, std::uint8_t color);

// Outline of the rectangle with corners (x1, y1) and (x2, y2), both included.
void RectangleOutline(Framebuffer& fb, int x1, int y1, int x2, int y2, std::uint8_t color);

// Every pixel of the rectangle, corners included.
void FilledBar(Framebuffer& fb, int x1, int y1, int x2, int y2, std::uint8_t color);

// Midpoint circle outline of radius r about (cx, cy).
void CircleOutline(Framebuffer& fb, int cx, int cy, int r, std::uint8_t color);

// Pie slice about (cx, cy) of radius r from startDeg to endDeg, degrees
// counter-clockwise from 3 o'clock (y grows downwards on screen). The wedge is filled
// with fillColor (unless fill is false), then outlined, both radii and the arc, in
// outlineColor.
void PieSlice(Framebuffer& fb, int cx, int cy, int startDeg, int endDeg, int r,
              std::uint8_t outlineColor, bool fill, std::uint8_t fillColor);
// The same worked out afresh, pixel by pixel, without the cache of spans PieSlice
// keeps: the reference the cache is checked against.
void PieSliceDirect(Framebuffer& fb, int cx, int cy, int startDeg, int endDeg, int r,
                    std::uint8_t outlineColor, bool fill, std::uint8_t fillColor);

// Text in the 8 × 8 font; (x, y) is the top-left corner of the first cell.
void Text(Framebuffer& fb, int x, int y, std::string_view text, std::uint8_t color);

// Image buffers: a header with the width and height, then one byte per pixel.
std::uint16_t ImageBytes(int x1, int y1, int x2, int y2);
void Capture(const Framebuffer& fb, int x1, int y1, int x2, int y2, void* buffer);
// Copy mode: every pixel of the box, black ones included; clipped at the edges.
void Stamp(Framebuffer& fb, int x, int y, const void* buffer);

}  // namespace platform::raster

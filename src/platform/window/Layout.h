#pragma once
// Where the 640 × 480 picture goes in the window. Pure.

namespace platform::window {

struct Box {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Box&) const = default;
};

// The scale of the window's first size: the largest whole multiple of 640 × 480 that
// fits the usable area of the screen, 1 at least.
int InitialScale(int usableWidth, int usableHeight);

// The picture in an output of `width` × `height` pixels: scaled by the largest whole
// factor that fits and centred. An output smaller than 640 × 480 shows it shrunk to
// fit, keeping its aspect. Empty for an empty output.
Box PictureBox(int width, int height);

}  // namespace platform::window

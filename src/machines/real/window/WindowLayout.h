#pragma once
// Where the 640 × 480 picture goes in the window. Pure.

namespace platform::window {

struct Box {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Box&) const = default;
};

// The smallest size the window can be made: half the picture, where its texts still
// read.
constexpr int MinimumWidth = 320, MinimumHeight = 240;

// The scale of the window's size: the largest whole multiple of 640 × 480 that fits
// the usable area of the screen with the window's frame (`frameWidth` more pixels
// across, `frameHeight` down), 1 at least.
int InitialScale(int usableWidth, int usableHeight, int frameWidth = 0, int frameHeight = 0);

// The picture in an output of `width` × `height` pixels, centred: scaled by the
// largest whole factor that fits when that is 2 or more. Where only 1 would fit (a
// 1280 × 900 screen) or not even that, it takes the largest size of its own aspect
// that fits (grown nearest neighbour, so its pixels are not all the same size; shrunk,
// each pixel the strongest colour of those it stands for).
// Empty for an empty output.
Box PictureBox(int width, int height);

}  // namespace platform::window

#include "machines/real/window/WindowLayout.h"

#include <algorithm>

#include "core/raster/Framebuffer.h"

namespace platform::window {

int InitialScale(int usableWidth, int usableHeight, int frameWidth, int frameHeight) {
  return std::max(1, std::min((usableWidth - frameWidth) / raster::Width, (usableHeight - frameHeight) / raster::Height));
}

Box PictureBox(int width, int height) {
  if (width <= 0 || height <= 0) return {};
  const int scale = std::min(width / raster::Width, height / raster::Height);
  Box box;
  if (scale >= 2) {
    box.width = raster::Width * scale;
    box.height = raster::Height * scale;
  } else if (width * raster::Height <= height * raster::Width) {
    box.width = width;
    box.height = width * raster::Height / raster::Width;
  } else {
    box.height = height;
    box.width = height * raster::Width / raster::Height;
  }
  box.x = (width - box.width) / 2;
  box.y = (height - box.height) / 2;
  return box;
}

}  // namespace platform::window

#include "platform/raster/Framebuffer.h"

namespace raster {

const std::array<std::uint32_t, 16> Palette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

void Framebuffer::Clear() {
  pixels_.fill(0);
  dirty_ = Rect::Screen();
}

}  // namespace raster

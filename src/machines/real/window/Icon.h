#pragma once
// The window's icon: the program's own picture of the radar screen, made when the
// program is built (the same picture as its icon in the desktop's menus). The built
// program hands it over before main runs; without it (the tests) the window has none.

#include <cstdint>

namespace platform::window {

struct IconPicture {
  int size = 0;                        // size × size pixels
  const std::uint8_t* rgba = nullptr;  // 4 bytes a pixel (R, G, B, A), row by row from the top
};

// Called once, before main, by the icon data built into the program. The pixels stay
// where they are for the whole run.
void SetIcon(const IconPicture& icon);

}  // namespace platform::window

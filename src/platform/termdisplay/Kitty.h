#pragma once
// The kitty graphics protocol's commands for the picture: the first frame transmitted
// and shown at the cursor, later frames as edits of the rectangles that changed. Pixels
// go as 24-bit RGB, zlib-compressed, base64 in chunks of at most 4096 bytes; every
// command asks the terminal not to answer (q=2). Pure.

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform::termdisplay {

// The most base64 bytes one command carries.
constexpr std::size_t KittyChunk = 4096;

// Appends the commands that transmit `width` × `height` RGB pixels (row by row) as
// image `id` and show them at the cursor at their own size; the cursor stays. An image
// of the same id sent before is replaced.
void AppendKittyTransmit(std::string& out, std::uint32_t id, const std::uint8_t* rgb, int width, int height);

// Appends the commands that overwrite the rectangle at (x, y) of the image's frame
// (its first and only one, the one shown, which kitty then repaints) with `width` ×
// `height` RGB pixels.
void AppendKittyFrameEdit(std::string& out, std::uint32_t id, int x, int y, const std::uint8_t* rgb, int width,
                          int height);

}  // namespace platform::termdisplay

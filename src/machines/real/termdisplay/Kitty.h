#pragma once
// The terminal display's kitty mode: the kitty graphics protocol, exact pixels. The
// first frame is transmitted and shown at the cursor, later frames as edits of the
// rectangles that changed (where the terminal takes frame edits; else whole frames,
// six a second). Below 1:1 the picture is shrunk here (core/raster/Shrink.h) and its
// texts are characters over it (CellTexts.h): kitty's own scaling drops whole rows and
// columns of pixels. Pixels go as 24-bit RGB, zlib-compressed, base64 in chunks of at most
// 4096 bytes; every command asks the terminal not to answer (q=2). At the end and on a
// suspend the image is deleted, and the characters of its texts blanked: kitty keeps
// images apart from the text, and one left behind would stay over what the shell writes
// next. A resume draws the picture again.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "machines/real/termdisplay/TermDisplay.h"

namespace platform::termdisplay {

// The mode, and its entry in the display table.
extern const TerminalMode KittyMode;
std::unique_ptr<Display> OpenKitty(bool named);

// The commands, pure:

// The most base64 bytes one command carries.
constexpr std::size_t KittyChunk = 4096;

// Appends the commands that transmit `width` × `height` RGB pixels (row by row) as
// image `id` and show them at the cursor at their own size, under the text (characters
// written over the image show on it); the cursor stays. An image of the same id sent
// before is replaced.
void AppendKittyTransmit(std::string& out, std::uint32_t id, const std::uint8_t* rgb, int width, int height);

// Appends the command that deletes image `id`: its data and every placement of it.
void AppendKittyDelete(std::string& out, std::uint32_t id);

// Appends the commands that overwrite the rectangle at (x, y) of the image's frame
// (its first and only one, the one shown, which kitty then repaints) with `width` ×
// `height` RGB pixels.
void AppendKittyFrameEdit(std::string& out, std::uint32_t id, int x, int y, const std::uint8_t* rgb, int width,
                          int height);

}  // namespace platform::termdisplay

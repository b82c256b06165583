#include "platform/termdisplay/Kitty.h"

#include <glib.h>

#include <vector>

#include "platform/codec/Zlib.h"

namespace platform::termdisplay {
namespace {

// `first` opens the first command; `next` each following one (m= is added to both).
void AppendChunked(std::string& out, const std::string& first, const std::string& next, const std::uint8_t* rgb,
                   int width, int height) {
  const std::vector<std::uint8_t> packed =
      codec::ZlibCompress(rgb, static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
  if (packed.empty()) return;  // no memory: this frame is not sent
  // GLib's base64, which libchafa already brings along.
  gchar* encoded = g_base64_encode(packed.data(), packed.size());
  const std::string payload(encoded);
  g_free(encoded);
  for (std::size_t at = 0; at < payload.size() || at == 0; at += KittyChunk) {
    const bool last = at + KittyChunk >= payload.size();
    out += "\x1b_G";
    out += at == 0 ? first : next;
    out += last ? "m=0;" : "m=1;";
    out.append(payload, at, KittyChunk);
    out += "\x1b\\";
  }
}

std::string Size(int width, int height) {
  return "s=" + std::to_string(width) + ",v=" + std::to_string(height) + ",";
}

}  // namespace

void AppendKittyTransmit(std::string& out, std::uint32_t id, const std::uint8_t* rgb, int width, int height) {
  const std::string first = "a=T,i=" + std::to_string(id) + ",f=24," + Size(width, height) + "o=z,C=1,q=2,";
  // A following chunk says only that it is quiet and whether more follow.
  AppendChunked(out, first, "q=2,", rgb, width, height);
}

void AppendKittyFrameEdit(std::string& out, std::uint32_t id, int x, int y, const std::uint8_t* rgb, int width,
                          int height) {
  const std::string first = "a=f,i=" + std::to_string(id) + ",r=1,x=" + std::to_string(x) + ",y=" +
                            std::to_string(y) + "," + Size(width, height) + "f=24,o=z,X=1,q=2,";
  // Kitty looks up the image and the frame anew for each chunk of a frame.
  AppendChunked(out, first, "a=f,i=" + std::to_string(id) + ",r=1,q=2,", rgb, width, height);
}

}  // namespace platform::termdisplay

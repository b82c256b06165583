#include "core/codec/Zlib.h"

#include <zlib.h>

namespace platform::codec {
namespace {

// One compressor kept for the run and reset for each stream: setting one up clears
// some 256 KB of tables, which for the small frame edits of the kitty display costs
// more than compressing them.
class Deflater {
 public:
  Deflater() { ready_ = deflateInit(&stream_, Z_DEFAULT_COMPRESSION) == Z_OK; }
  ~Deflater() {
    if (ready_) deflateEnd(&stream_);
  }
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;

  std::vector<std::uint8_t> Compress(const std::uint8_t* data, std::size_t size) {
    if (!ready_ || deflateReset(&stream_) != Z_OK) return {};
    std::vector<std::uint8_t> out(deflateBound(&stream_, static_cast<uLong>(size)));
    stream_.next_in = const_cast<Bytef*>(data);
    stream_.avail_in = static_cast<uInt>(size);
    stream_.next_out = out.data();
    stream_.avail_out = static_cast<uInt>(out.size());
    if (deflate(&stream_, Z_FINISH) != Z_STREAM_END) return {};
    out.resize(stream_.total_out);
    return out;
  }

 private:
  z_stream stream_{};
  bool ready_ = false;
};

}  // namespace

std::vector<std::uint8_t> ZlibCompress(const std::uint8_t* data, std::size_t size) {
  static Deflater deflater;
  return deflater.Compress(data, size);
}

}  // namespace platform::codec

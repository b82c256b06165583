#include "platform/codec/Zlib.h"

#include <algorithm>
#include <array>

namespace platform::codec {
namespace {

constexpr std::size_t MinMatch = 3;
constexpr std::size_t MaxMatch = 258;
constexpr std::size_t Window = 32768;
constexpr int HashBits = 15;

constexpr std::array<int, 29> LengthBase{3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                         31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<int, 29> LengthExtra{0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                          2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<int, 30> DistanceBase{1,   2,   3,   4,   5,   7,    9,    13,   17,   25,
                                           33,  49,  65,  97,  129, 193,  257,  385,  513,  769,
                                           1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<int, 30> DistanceExtra{0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                            6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Bits go out least significant first; Huffman codes most significant first.
class BitWriter {
 public:
  explicit BitWriter(std::vector<std::uint8_t>& out) : out_(out) {}

  void Bits(std::uint32_t value, int count) {
    buffer_ |= value << used_;
    used_ += count;
    while (used_ >= 8) {
      out_.push_back(static_cast<std::uint8_t>(buffer_));
      buffer_ >>= 8;
      used_ -= 8;
    }
  }

  void Code(std::uint32_t code, int length) {
    std::uint32_t reversed = 0;
    for (int i = 0; i < length; ++i) reversed |= ((code >> i) & 1u) << (length - 1 - i);
    Bits(reversed, length);
  }

  void Finish() {
    if (used_ > 0) out_.push_back(static_cast<std::uint8_t>(buffer_));
    buffer_ = 0;
    used_ = 0;
  }

 private:
  std::vector<std::uint8_t>& out_;
  std::uint32_t buffer_ = 0;
  int used_ = 0;
};

// The fixed literal/length code of RFC 1951, 3.2.6.
void Symbol(BitWriter& bits, int symbol) {
  if (symbol < 144) bits.Code(static_cast<std::uint32_t>(0x30 + symbol), 8);
  else if (symbol < 256) bits.Code(static_cast<std::uint32_t>(0x190 + symbol - 144), 9);
  else if (symbol < 280) bits.Code(static_cast<std::uint32_t>(symbol - 256), 7);
  else bits.Code(static_cast<std::uint32_t>(0xC0 + symbol - 280), 8);
}

void Match(BitWriter& bits, int length, int distance) {
  int code = 28;
  while (LengthBase[static_cast<std::size_t>(code)] > length) --code;
  Symbol(bits, 257 + code);
  bits.Bits(static_cast<std::uint32_t>(length - LengthBase[static_cast<std::size_t>(code)]),
            LengthExtra[static_cast<std::size_t>(code)]);
  int dcode = 29;
  while (DistanceBase[static_cast<std::size_t>(dcode)] > distance) --dcode;
  bits.Code(static_cast<std::uint32_t>(dcode), 5);
  bits.Bits(static_cast<std::uint32_t>(distance - DistanceBase[static_cast<std::size_t>(dcode)]),
            DistanceExtra[static_cast<std::size_t>(dcode)]);
}

std::uint32_t Adler32(const std::uint8_t* data, std::size_t size) {
  std::uint32_t a = 1, b = 0;
  while (size > 0) {
    const std::size_t block = std::min<std::size_t>(size, 5552);
    for (std::size_t i = 0; i < block; ++i) {
      a += data[i];
      b += a;
    }
    a %= 65521;
    b %= 65521;
    data += block;
    size -= block;
  }
  return b << 16 | a;
}

std::uint32_t Hash(const std::uint8_t* p) {
  const std::uint32_t v = std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16;
  return (v * 2654435761u) >> (32 - HashBits);
}

}  // namespace

std::vector<std::uint8_t> ZlibCompress(const std::uint8_t* data, std::size_t size, std::size_t rowBytes) {
  std::vector<std::uint8_t> out{0x78, 0x01};
  BitWriter bits(out);
  bits.Bits(1, 1);  // the last block
  bits.Bits(1, 2);  // fixed Huffman codes
  std::vector<std::int64_t> head(std::size_t{1} << HashBits, -1);
  auto matchLength = [&](std::size_t at, std::size_t from) {
    const std::size_t limit = std::min(MaxMatch, size - at);
    std::size_t n = 0;
    while (n < limit && data[from + n] == data[at + n]) ++n;
    return n;
  };
  std::size_t i = 0;
  while (i < size) {
    std::size_t bestLength = 0, bestDistance = 0;
    if (i + MinMatch <= size) {
      // The pixel to the left (runs), the row above, then the last place these bytes were.
      std::array<std::size_t, 4> distances{3, 1, rowBytes, 0};
      const std::uint32_t h = Hash(data + i);
      if (head[h] >= 0) distances[3] = i - static_cast<std::size_t>(head[h]);
      for (std::size_t distance : distances) {
        if (distance == 0 || distance > i || distance > Window) continue;
        const std::size_t length = matchLength(i, i - distance);
        if (length > bestLength) {
          bestLength = length;
          bestDistance = distance;
        }
      }
      head[h] = static_cast<std::int64_t>(i);
    }
    if (bestLength >= MinMatch) {
      Match(bits, static_cast<int>(bestLength), static_cast<int>(bestDistance));
      for (std::size_t k = i + 1; k < i + bestLength && k + MinMatch <= size; k += 16)
        head[Hash(data + k)] = static_cast<std::int64_t>(k);
      i += bestLength;
    } else {
      Symbol(bits, data[i]);
      ++i;
    }
  }
  Symbol(bits, 256);
  bits.Finish();
  const std::uint32_t adler = Adler32(data, size);
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(adler >> shift));
  return out;
}

}  // namespace platform::codec

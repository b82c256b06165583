#pragma once
// A small zlib inflater for the tests: what our own compressor writes (stored and
// fixed-Huffman blocks) read back independently of it.

#include <cstdint>
#include <stdexcept>
#include <vector>

// Inflates a zlib stream of stored and fixed-Huffman blocks (RFC 1950, 1951), checking
// its Adler-32; empty on any fault.
inline std::vector<std::uint8_t> Inflate(const std::vector<std::uint8_t>& z) {
  std::size_t bit = 16;  // after the two header bytes
  auto get = [&](int n) {
    std::uint32_t v = 0;
    for (int i = 0; i < n; ++i, ++bit) {
      if (bit / 8 >= z.size()) throw std::runtime_error("out of data");
      v |= static_cast<std::uint32_t>((z[bit / 8] >> (bit % 8)) & 1) << i;
    }
    return v;
  };
  auto code = [&](int n) {  // Huffman codes come most significant bit first
    std::uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = v << 1 | get(1);
    return v;
  };
  static const int lengthBase[] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                   31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
  static const int lengthExtra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
  static const int distBase[] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                 193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
  static const int distExtra[] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
  std::vector<std::uint8_t> out;
  try {
    if (z.size() < 6 || (z[0] * 256 + z[1]) % 31 != 0 || (z[0] & 15) != 8) return {};
    for (bool last = false; !last;) {
      last = get(1) == 1;
      const std::uint32_t type = get(2);
      if (type == 0) {
        bit = (bit + 7) / 8 * 8;
        const std::uint32_t length = get(16);
        get(16);
        for (std::uint32_t i = 0; i < length; ++i) out.push_back(static_cast<std::uint8_t>(get(8)));
        continue;
      }
      if (type != 1) return {};
      for (;;) {
        std::uint32_t v = code(7);
        int symbol;
        if (v <= 0x17) symbol = static_cast<int>(v) + 256;
        else {
          v = v << 1 | get(1);
          if (v >= 0x30 && v <= 0xBF) symbol = static_cast<int>(v) - 0x30;
          else if (v >= 0xC0 && v <= 0xC7) symbol = static_cast<int>(v) - 0xC0 + 280;
          else symbol = static_cast<int>((v << 1 | get(1)) - 0x190 + 144);
        }
        if (symbol < 256) {
          out.push_back(static_cast<std::uint8_t>(symbol));
        } else if (symbol == 256) {
          break;
        } else {
          const int li = symbol - 257;
          if (li >= 29) return {};
          const int length = lengthBase[li] + static_cast<int>(get(lengthExtra[li]));
          const int di = static_cast<int>(code(5));
          if (di >= 30) return {};
          const std::size_t distance = static_cast<std::size_t>(distBase[di]) + get(distExtra[di]);
          if (distance > out.size()) return {};
          for (int i = 0; i < length; ++i) out.push_back(out[out.size() - distance]);
        }
      }
    }
    bit = (bit + 7) / 8 * 8;
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t byte : out) {
      a = (a + byte) % 65521;
      b = (b + a) % 65521;
    }
    const std::size_t at = bit / 8;
    if (at + 4 > z.size()) return {};
    const std::uint32_t stored = std::uint32_t{z[at]} << 24 | std::uint32_t{z[at + 1]} << 16 |
                                 std::uint32_t{z[at + 2]} << 8 | z[at + 3];
    if (stored != (b << 16 | a)) return {};
  } catch (const std::exception&) {
    return {};
  }
  return out;
}

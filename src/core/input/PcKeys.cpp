#include "core/input/PcKeys.h"

#include <array>
#include <string_view>

namespace platform::input {

std::uint8_t FunctionScan(int number, Modifier modifier) {
  static constexpr std::array<int, 4> low{59, 84, 94, 104};    // F1: none, Shift, Ctrl, Alt
  static constexpr std::array<int, 4> high{133, 135, 137, 139};  // F11
  const auto m = static_cast<std::size_t>(modifier);
  if (number <= 10) return static_cast<std::uint8_t>(low[m] + number - 1);
  return static_cast<std::uint8_t>(high[m] + number - 11);
}

std::uint8_t PadScan(PadKey key, Modifier modifier) {
  //                                         Home Up PgUp Left Right End Down PgDn Ins Del
  static constexpr std::array<std::uint8_t, 10> plain{71, 72, 73, 75, 77, 79, 80, 81, 82, 83};
  static constexpr std::array<std::uint8_t, 10> ctrl{119, 141, 132, 115, 116, 117, 145, 118, 146, 147};
  static constexpr std::array<std::uint8_t, 10> alt{151, 152, 153, 155, 157, 159, 160, 161, 162, 163};
  const auto i = static_cast<std::size_t>(key);
  if (modifier == Modifier::Ctrl) return ctrl[i];
  if (modifier == Modifier::Alt) return alt[i];
  return plain[i];
}

int AltScan(char c) {
  static constexpr std::string_view rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  static constexpr int firstScan[] = {16, 30, 44};
  if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  for (int r = 0; r < 3; ++r) {
    const std::size_t at = rows[r].find(c);
    if (at != std::string_view::npos) return firstScan[r] + static_cast<int>(at);
  }
  if (c >= '1' && c <= '9') return 120 + (c - '1');
  if (c == '0') return 129;
  if (c == '-') return 130;
  if (c == '=') return 131;
  return -1;
}

}  // namespace platform::input

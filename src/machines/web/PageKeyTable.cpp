// The key table on the page's own thread: a key press must be known there, as it
// happens, to keep the browser from acting on it. The page hands over what the browser
// says of the press and gets back what it means on the PC keyboard, which it passes on
// to the program's thread. A module of its own, with no runtime around it.

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/input/PageKeys.h"

namespace {
// Where the page writes a key press's `key` and `code`, each ending in a 0 byte.
char keyBuffer[160];
// What the last press meant: its kind, its value and, ending in a 0 byte, the key
// codes of the character it types.
std::uint8_t meaning[2 + 64];
}  // namespace

extern "C" {
__attribute__((used, export_name("WebKeyBuffer"))) char* WebKeyBuffer() { return keyBuffer; }
__attribute__((used, export_name("WebKeyBufferSize"))) int WebKeyBufferSize() { return sizeof keyBuffer; }
__attribute__((used, export_name("WebKeyMeaning"))) std::uint8_t* WebKeyMeaning() { return meaning; }

// A key press: 1 when it means something to the program (WebKeyMeaning then says what,
// and the page keeps the browser from acting on it), 2 for the fullscreen key, 0 for
// nothing. `modifiers`: 1 Shift, 2 Ctrl, 4 Alt.
__attribute__((used, export_name("WebTranslateKey"))) int WebTranslateKey(const char* key, const char* code,
                                                                         int modifiers) {
  using Kind = platform::input::KeyAction::Kind;
  const platform::input::PageKeyResult result =
      platform::input::TranslatePageKey(key, code, modifiers & 1, modifiers & 2, modifiers & 4);
  if (result.action.kind == Kind::ToggleFullscreen) return 2;
  meaning[0] = static_cast<std::uint8_t>(result.action.kind);
  meaning[1] = result.action.value;
  const std::size_t length = std::min(result.text.size(), sizeof meaning - 3);
  std::memcpy(meaning + 2, result.text.data(), length);
  meaning[2 + length] = 0;
  return result.action.kind != Kind::None || length > 0 ? 1 : 0;
}
}

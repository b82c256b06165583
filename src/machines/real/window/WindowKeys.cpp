#include "machines/real/window/WindowKeys.h"

namespace platform::window {

using input::Key;
using input::KeyPress;

input::KeyPress Describe(const SDL_Keysym& keysym) {
  KeyPress press;
  const SDL_Keycode sym = keysym.sym;
  const Uint16 mod = keysym.mod;
  const bool numLock = (mod & KMOD_NUM) != 0;
  press.shift = (mod & KMOD_SHIFT) != 0;
  press.ctrl = (mod & KMOD_CTRL) != 0;
  // The right Alt key is AltGr on many layouts: for the keys that make characters
  // only the left one is Alt, so AltGr's characters come through as text.
  const bool leftAlt = (mod & KMOD_LALT) != 0;
  press.alt = (mod & KMOD_ALT) != 0;

  if (sym >= SDLK_a && sym <= SDLK_z) {
    press.key = Key::Letter;
    press.symbol = static_cast<char>(sym);
    press.alt = leftAlt;
    return press;
  }
  if (sym >= SDLK_0 && sym <= SDLK_9) {
    press.key = Key::Digit;
    press.symbol = static_cast<char>(sym);
    press.alt = leftAlt;
    return press;
  }
  if (sym >= SDLK_F1 && sym <= SDLK_F12) {
    press.key = Key::Function;
    press.symbol = static_cast<char>(sym - SDLK_F1 + 1);
    return press;
  }
  switch (sym) {
    case SDLK_RETURN:
    case SDLK_RETURN2:
    case SDLK_KP_ENTER: press.key = Key::Enter; break;
    case SDLK_BACKSPACE: press.key = Key::Backspace; break;
    case SDLK_TAB: press.key = Key::Tab; break;
    case SDLK_ESCAPE: press.key = Key::Escape; break;
    case SDLK_UP: press.key = Key::Up; break;
    case SDLK_DOWN: press.key = Key::Down; break;
    case SDLK_LEFT: press.key = Key::Left; break;
    case SDLK_RIGHT: press.key = Key::Right; break;
    case SDLK_HOME: press.key = Key::Home; break;
    case SDLK_END: press.key = Key::End; break;
    case SDLK_PAGEUP: press.key = Key::PageUp; break;
    case SDLK_PAGEDOWN: press.key = Key::PageDown; break;
    case SDLK_INSERT: press.key = Key::Insert; break;
    case SDLK_DELETE: press.key = Key::Delete; break;
    case SDLK_PAUSE: press.key = Key::Pause; break;
    case SDLK_CANCEL: press.key = Key::Break; break;
    case SDLK_PRINTSCREEN: press.key = Key::PrintScreen; break;
    // The keypad without Num Lock is the cursor block; with it, its digits arrive
    // as text.
    case SDLK_KP_8: press.key = numLock ? Key::Other : Key::Up; break;
    case SDLK_KP_2: press.key = numLock ? Key::Other : Key::Down; break;
    case SDLK_KP_4: press.key = numLock ? Key::Other : Key::Left; break;
    case SDLK_KP_6: press.key = numLock ? Key::Other : Key::Right; break;
    case SDLK_KP_7: press.key = numLock ? Key::Other : Key::Home; break;
    case SDLK_KP_1: press.key = numLock ? Key::Other : Key::End; break;
    case SDLK_KP_9: press.key = numLock ? Key::Other : Key::PageUp; break;
    case SDLK_KP_3: press.key = numLock ? Key::Other : Key::PageDown; break;
    case SDLK_KP_0: press.key = numLock ? Key::Other : Key::Insert; break;
    case SDLK_KP_PERIOD: press.key = numLock ? Key::Other : Key::Delete; break;
    default: press.alt = leftAlt; break;
  }
  return press;
}

}  // namespace platform::window

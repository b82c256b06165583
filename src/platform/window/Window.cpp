#include "platform/window/Window.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/KeyBuffer.h"
#include "platform/window/Layout.h"
#include "platform/window/Sdl.h"
#include "platform/window/WindowKeys.h"

namespace platform::window {
namespace {

constexpr int DefaultFramesPerSecond = 60;
constexpr int PumpIntervalMs = 10;

bool DisplayNamed() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}

// SDL falls back to drivers that show nothing to anyone when there is no display.
bool InvisibleDriver(const char* driver) {
  return driver == nullptr || std::strcmp(driver, "offscreen") == 0 ||
         std::strcmp(driver, "dummy") == 0;
}

// The window's description of a key press, in the terms of WindowKeys.
KeyPress Describe(const SDL_Keysym& keysym) {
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

struct WindowDeleter {
  void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
};
struct RendererDeleter {
  void operator()(SDL_Renderer* renderer) const { SDL_DestroyRenderer(renderer); }
};
struct TextureDeleter {
  void operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }
};

// Holds SDL video for as long as the window lives: the first member, so the last
// thing to go.
struct VideoHold {
  VideoHold() = default;
  VideoHold(const VideoHold&) = delete;
  VideoHold& operator=(const VideoHold&) = delete;
  ~VideoHold() { sdl::Stop(SDL_INIT_VIDEO); }
};

class WindowDisplay final : public Display {
 public:
  WindowDisplay() {
    for (std::size_t i = 0; i < colours_.size(); ++i)
      colours_[i] = 0xFF000000u | raster::Palette[i];
    argb_.assign(static_cast<std::size_t>(raster::Width) * raster::Height, colours_[0]);
  }

  // Makes the window, its renderer and its texture. False when any cannot be had.
  bool Create();

  void Show(const std::uint8_t* frame, const raster::Rect& changed) override;
  void Pump() override;
  int FramesPerSecond() const override { return framesPerSecond_; }
  int MaxSleepMs() const override { return PumpIntervalMs; }

 private:
  bool MakeTexture();
  void Paint();
  void OnKey(const SDL_KeyboardEvent& event);
  void ToggleFullscreen();
  void ReadRefreshRate();

  VideoHold video_;
  std::unique_ptr<SDL_Window, WindowDeleter> window_;
  std::unique_ptr<SDL_Renderer, RendererDeleter> renderer_;
  std::unique_ptr<SDL_Texture, TextureDeleter> texture_;
  std::array<std::uint32_t, 16> colours_{};
  // The picture as the texture holds it, for uploads and for a texture made anew.
  std::vector<std::uint32_t> argb_;
  int framesPerSecond_ = DefaultFramesPerSecond;
  // The text input that follows the last key press is dropped (Alt, Ctrl held).
  bool dropText_ = false;
};

bool WindowDisplay::Create() {
  SDL_Rect usable{0, 0, raster::Width, raster::Height};
  SDL_GetDisplayUsableBounds(0, &usable);
  const int scale = InitialScale(usable.w, usable.h);
  window_.reset(SDL_CreateWindow("radarscope", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                 raster::Width * scale, raster::Height * scale,
                                 SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
  if (!window_) return false;
  // No vsync: the program's thread must never wait in a present.
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  renderer_.reset(SDL_CreateRenderer(window_.get(), -1, 0));
  if (!renderer_) renderer_.reset(SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_SOFTWARE));
  if (!renderer_) return false;
  if (!MakeTexture()) return false;
  SDL_StartTextInput();
  ReadRefreshRate();
  Paint();
  return true;
}

// Palettized textures are not to be had everywhere: the picture goes up as ARGB.
bool WindowDisplay::MakeTexture() {
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  texture_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_ARGB8888,
                                   SDL_TEXTUREACCESS_STREAMING, raster::Width, raster::Height));
  if (!texture_) return false;
  SDL_SetTextureScaleMode(texture_.get(), SDL_ScaleModeNearest);
  return SDL_UpdateTexture(texture_.get(), nullptr, argb_.data(),
                           raster::Width * static_cast<int>(sizeof(std::uint32_t))) == 0;
}

void WindowDisplay::Show(const std::uint8_t* frame, const raster::Rect& changed) {
  const int x0 = std::max(changed.x0, 0);
  const int y0 = std::max(changed.y0, 0);
  const int x1 = std::min(changed.x1, raster::Width - 1);
  const int y1 = std::min(changed.y1, raster::Height - 1);
  if (x1 < x0 || y1 < y0) return;
  for (int y = y0; y <= y1; ++y) {
    const std::size_t row = static_cast<std::size_t>(y) * raster::Width;
    for (int x = x0; x <= x1; ++x) argb_[row + x] = colours_[frame[row + x] & 15];
  }
  const SDL_Rect area{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
  SDL_UpdateTexture(texture_.get(), &area,
                    &argb_[static_cast<std::size_t>(y0) * raster::Width + x0],
                    raster::Width * static_cast<int>(sizeof(std::uint32_t)));
  Paint();
}

void WindowDisplay::Paint() {
  int width = 0;
  int height = 0;
  SDL_GetRendererOutputSize(renderer_.get(), &width, &height);
  const Box box = PictureBox(width, height);
  SDL_SetRenderDrawColor(renderer_.get(), 0, 0, 0, 255);
  SDL_RenderClear(renderer_.get());
  if (box.width > 0 && box.height > 0) {
    const SDL_Rect target{box.x, box.y, box.width, box.height};
    SDL_RenderCopy(renderer_.get(), texture_.get(), nullptr, &target);
  }
  SDL_RenderPresent(renderer_.get());
}

void WindowDisplay::Pump() {
  bool repaint = false;
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) {
    switch (event.type) {
      case SDL_QUIT: keys::RecordBreak(); break;
      case SDL_WINDOWEVENT:
        switch (event.window.event) {
          case SDL_WINDOWEVENT_CLOSE: keys::RecordBreak(); break;
          case SDL_WINDOWEVENT_SHOWN:
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_RESIZED:
          case SDL_WINDOWEVENT_SIZE_CHANGED:
          case SDL_WINDOWEVENT_MAXIMIZED:
          case SDL_WINDOWEVENT_RESTORED: repaint = true; break;
          case SDL_WINDOWEVENT_DISPLAY_CHANGED: ReadRefreshRate(); break;
          default: break;
        }
        break;
      case SDL_KEYDOWN: OnKey(event.key); break;
      case SDL_TEXTINPUT:
        if (!dropText_) {
          for (const char code : TextCodes(event.text.text))
            keys::Push(static_cast<std::uint8_t>(code));
        }
        break;
      case SDL_RENDER_DEVICE_RESET:
        // The textures went with the device: make the picture's again from our copy.
        MakeTexture();
        repaint = true;
        break;
      case SDL_RENDER_TARGETS_RESET: repaint = true; break;
      default: break;
    }
  }
  if (repaint && texture_) Paint();
}

void WindowDisplay::OnKey(const SDL_KeyboardEvent& event) {
  const KeyAction action = TranslateKey(Describe(event.keysym));
  dropText_ = action.dropText;
  switch (action.kind) {
    case KeyAction::Kind::Code: keys::Push(action.value); break;
    case KeyAction::Kind::Scan: keys::PushScan(action.value); break;
    case KeyAction::Kind::Break: keys::RecordBreak(); break;
    case KeyAction::Kind::ToggleFullscreen:
      if (event.repeat == 0) ToggleFullscreen();
      break;
    case KeyAction::Kind::None: break;
  }
}

void WindowDisplay::ToggleFullscreen() {
  const bool fullscreen = (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN) != 0;
  SDL_SetWindowFullscreen(window_.get(), fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  ReadRefreshRate();
  Paint();
}

void WindowDisplay::ReadRefreshRate() {
  framesPerSecond_ = DefaultFramesPerSecond;
  const int index = SDL_GetWindowDisplayIndex(window_.get());
  SDL_DisplayMode mode{};
  if (index >= 0 && SDL_GetCurrentDisplayMode(index, &mode) == 0 && mode.refresh_rate > 0) {
    framesPerSecond_ = mode.refresh_rate;
  }
}

}  // namespace

std::unique_ptr<Display> Open() {
  if (!DisplayNamed()) return nullptr;
  // Xlib, Wayland and GL print their complaints straight to stderr.
  sdl::QuietStderr quiet;
  if (!sdl::Start(SDL_INIT_VIDEO)) return nullptr;
  auto display = std::make_unique<WindowDisplay>();  // from here on it holds SDL video
  if (InvisibleDriver(SDL_GetCurrentVideoDriver())) return nullptr;
  if (!display->Create()) return nullptr;
  return display;
}

}  // namespace platform::window

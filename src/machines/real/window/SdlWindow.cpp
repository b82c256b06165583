#include "machines/real/window/SdlWindow.h"

#include <poll.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <utility>

#include "core/raster/Rgb.h"
#include "machines/real/window/ConnectionFd.h"
#include "machines/real/window/Icon.h"
#include "machines/real/window/WindowKeys.h"

namespace platform::window {
namespace {

using input::KeyAction;

// Pump skips SDL's event pump while the connection has nothing to read, but not
// for longer than this.
constexpr Uint64 FullPumpIntervalMs = 1000;
// How long a new window waits for the window manager's frame.
constexpr Uint64 FrameWaitMs = 300;
// How long an announcement stays in the title.
constexpr Uint64 AnnouncementMs = 4000;

// Whether fd has something to read, without waiting.
bool Readable(int fd) {
  pollfd watched{fd, POLLIN, 0};
  return ::poll(&watched, 1, 0) > 0;
}

IconPicture& Icon() {
  static IconPicture icon;
  return icon;
}

void ShowIcon(SDL_Window* window) {
  const IconPicture& icon = Icon();
  if (icon.rgba == nullptr || icon.size <= 0) return;
  // SDL only reads the pixels: the surface borrows them for the call.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(icon.rgba), icon.size,
                                                            icon.size, 32, icon.size * 4, SDL_PIXELFORMAT_RGBA32);
  if (surface == nullptr) return;
  SDL_SetWindowIcon(window, surface);
  SDL_FreeSurface(surface);
}

}  // namespace

void SetIcon(const IconPicture& icon) { Icon() = icon; }

bool SdlWindow::Create(const WindowWishes& wishes) {
  if (wishes.windowId != 0) return Borrow(wishes.windowId);
  SDL_Rect usable{0, 0, raster::Width, raster::Height};
  SDL_GetDisplayUsableBounds(0, &usable);
  const int fitting = InitialScale(usable.w, usable.h);
  const int scale = wishes.scale > 0 ? std::min(wishes.scale, fitting) : fitting;
  window_.reset(SDL_CreateWindow("radarscope", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                 raster::Width * scale, raster::Height * scale,
                                 SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
  if (!window_) return false;
  SDL_SetWindowMinimumSize(window_.get(), MinimumWidth, MinimumHeight);
  ShowIcon(window_.get());
  FitFrame(usable, scale);
  if (!TakeSurface()) return false;
  SDL_StartTextInput();
  ReadRefreshRate();
  eventFd_ = window::ConnectionFd(window_.get());
  if (wishes.fullscreen) ToggleFullscreen();
  Paint();
  PumpAll();
  return true;
}

bool SdlWindow::Borrow(unsigned long id) {
  window_.reset(SDL_CreateWindowFrom(reinterpret_cast<const void*>(static_cast<std::uintptr_t>(id))));
  if (!window_ || !TakeSurface()) return false;
  ReadRefreshRate();
  eventFd_ = window::ConnectionFd(window_.get());
  Paint();
  PumpAll();
  return true;
}

bool SdlWindow::TakeSurface() {
  if (elsewhere_.take && elsewhere_.take(window_.get())) {
    drawnElsewhere_ = true;
    return true;
  }
  // On X11 the system's own framebuffer (shared memory), not one made of a GL texture.
  // Wayland has none of its own: there the surface is a texture's, and the hint would
  // leave the window without one.
  if (std::strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  return SDL_GetWindowSurface(window_.get()) != nullptr;
}

void SdlWindow::FitFrame(const SDL_Rect& usable, int scale) {
  if (scale <= 1) return;
  // The window manager puts its frame around the window once it has taken it on; SDL
  // reads the frame's size from the events that follow. Without a window manager
  // there is none, and no frame comes.
  int top = 0, left = 0, bottom = 0, right = 0;
  const Uint64 until = SDL_GetTicks64() + FrameWaitMs;
  for (;;) {
    SDL_PumpEvents();
    if (SDL_GetWindowBordersSize(window_.get(), &top, &left, &bottom, &right) != 0) return;  // not known here
    if (top + left + bottom + right > 0 || SDL_GetTicks64() >= until) break;
    SDL_Delay(5);
  }
  const int fitting = InitialScale(usable.w, usable.h, left + right, top + bottom);
  if (fitting >= scale) return;
  SDL_SetWindowSize(window_.get(), raster::Width * fitting, raster::Height * fitting);
  SDL_SetWindowPosition(window_.get(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
}

bool SdlWindow::Draw(bool whole) {
  // Asked for before the lock: a window whose size changed gets a new surface, which
  // waits for the window system.
  SDL_Surface* surface = SDL_GetWindowSurface(window_.get());
  if (surface == nullptr) return false;
  const Box box = PictureBox(surface->w, surface->h);
  std::array<std::uint32_t, 16> colours{};
  for (std::size_t i = 0; i < colours.size(); ++i) {
    const raster::Rgb rgb = raster::RgbOf(static_cast<std::uint8_t>(i));
    colours[i] = SDL_MapRGB(surface->format, rgb.r, rgb.g, rgb.b);
  }
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
  {
    std::lock_guard hold(*picture_.lock);
    if (whole) {
      drawing_ = raster::RowSpans::Screen();
      SDL_FillRect(surface, nullptr, colours[0]);
    } else {
      drawing_ = *picture_.pending;
    }
    picture_.pending->Clear();
    scaler_.Draw(picture_.pixels, drawing_, box,
                 {static_cast<std::uint8_t*>(surface->pixels), surface->pitch, surface->format->BytesPerPixel},
                 colours, updates_);
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  if (!whole && !updates_.empty())
    SDL_UpdateWindowSurfaceRects(window_.get(), updates_.data(), static_cast<int>(updates_.size()));
  return !updates_.empty();
}

void SdlWindow::Show() {
  if (drawnElsewhere_ || !Draw(false)) return;
  // Handing over the picture waits for the window system, which reads whatever
  // events came meanwhile: they must not wait for the next wake. With none, SDL's
  // pump (a good part of a frame's work) waits for the connection to bring some.
  if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) == SDL_TRUE || EventsHeld(window_.get())) PumpAll();
}

void SdlWindow::Paint() {
  if (drawnElsewhere_) {
    int width = 0, height = 0;
    SDL_GetWindowSizeInPixels(window_.get(), &width, &height);
    elsewhere_.repaint(width, height);
    return;
  }
  Draw(true);
  SDL_UpdateWindowSurface(window_.get());
}

void SdlWindow::Announce(std::string_view text) {
  SDL_SetWindowTitle(window_.get(), ("radarscope: " + std::string(text)).c_str());
  titleUntilMs_ = SDL_GetTicks64() + AnnouncementMs;
}

std::vector<KeyAction> SdlWindow::Pump(bool fdQuiet) {
  if (titleUntilMs_ != 0 && SDL_GetTicks64() >= titleUntilMs_) {
    SDL_SetWindowTitle(window_.get(), "radarscope");
    titleUntilMs_ = 0;
  }
  // Everything that talks to the window system ends in PumpAll, so nothing read from
  // the connection waits in a queue: when it has nothing new, there is nothing to pump.
  if (eventFd_ < 0 || (!fdQuiet && Readable(eventFd_)) ||
      SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) == SDL_TRUE ||
      SDL_GetTicks64() - lastFullPumpMs_ >= FullPumpIntervalMs)
    PumpAll();
  return std::exchange(got_, {});
}

void SdlWindow::PumpAll() {
  lastFullPumpMs_ = SDL_GetTicks64();
  // A repaint talks to the window system too, and may bring more events.
  while (HandleEvents()) Paint();
}

bool SdlWindow::HandleEvents() {
  bool repaint = false;
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) {
    switch (event.type) {
      case SDL_QUIT:
        // Also what a Wayland compositor that went away leaves.
        if (ConnectionBroken(window_.get())) lost_ = true;
        else got_.push_back({KeyAction::Kind::Break});
        break;
      case SDL_WINDOWEVENT:
        switch (event.window.event) {
          case SDL_WINDOWEVENT_CLOSE: got_.push_back({KeyAction::Kind::Break}); break;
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
          for (const char code : input::TextCodes(event.text.text))
            got_.push_back({KeyAction::Kind::Code, static_cast<std::uint8_t>(code)});
        }
        break;
      default: break;
    }
  }
  return repaint;
}

void SdlWindow::OnKey(const SDL_KeyboardEvent& event) {
  const KeyAction action = input::TranslateWindowKey(Describe(event.keysym), Fullscreen());
  dropText_ = action.dropText;
  switch (action.kind) {
    case KeyAction::Kind::Code:
    case KeyAction::Kind::Scan:
    case KeyAction::Kind::Break: got_.push_back(action); break;
    case KeyAction::Kind::SavePicture:
      if (event.repeat == 0) got_.push_back(action);
      break;
    case KeyAction::Kind::ToggleFullscreen:
      if (event.repeat == 0) ToggleFullscreen();
      break;
    case KeyAction::Kind::None: break;
  }
}

bool SdlWindow::Fullscreen() const {
  return coversScreen_ || (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN) != 0;
}

void SdlWindow::ToggleFullscreen() {
  SDL_Window* window = window_.get();
  if (!Fullscreen()) {
    // A maximised window goes back to being maximised; any other to where it stood.
    wasMaximized_ = (SDL_GetWindowFlags(window) & SDL_WINDOW_MAXIMIZED) != 0;
    SDL_GetWindowPosition(window, &windowed_.x, &windowed_.y);
    SDL_GetWindowSize(window, &windowed_.width, &windowed_.height);
    // Fullscreen is the window manager's to grant. Where none runs to ask (an X server
    // on its own), SDL would take the window as fullscreen while it stayed as it was,
    // the picture laid out for the screen and cut off at the window's edges: the window
    // is made to cover the screen instead.
    SDL_Rect screen{};
    if (!WindowManagerRuns(window) && SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window), &screen) == 0) {
      coversScreen_ = true;
      SDL_SetWindowPosition(window, screen.x, screen.y);
      SDL_SetWindowSize(window, screen.w, screen.h);
    } else {
      SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
  } else {
    if (!std::exchange(coversScreen_, false)) SDL_SetWindowFullscreen(window, 0);
    // Not every window manager gives the window back where it stood and at its size.
    if (!wasMaximized_) {
      SDL_SetWindowSize(window, windowed_.width, windowed_.height);
      SDL_SetWindowPosition(window, windowed_.x, windowed_.y);
    }
  }
  ReadRefreshRate();
  Paint();
}

void SdlWindow::ReadRefreshRate() {
  framesPerSecond_ = DefaultFramesPerSecond;
  const int index = SDL_GetWindowDisplayIndex(window_.get());
  SDL_DisplayMode mode{};
  if (index >= 0 && SDL_GetCurrentDisplayMode(index, &mode) == 0 && mode.refresh_rate > 0) {
    framesPerSecond_ = mode.refresh_rate;
  }
}

}  // namespace platform::window

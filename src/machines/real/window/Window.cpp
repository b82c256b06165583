#include "machines/real/window/Window.h"

#include <SDL.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "core/input/KeyPress.h"
#include "core/raster/Framebuffer.h"
#include "core/raster/Rgb.h"
#include "machines/real/sdl/Sdl.h"
#include "machines/real/window/ConnectionFd.h"
#include "machines/real/window/Icon.h"
#include "machines/real/window/WaylandProbe.h"
#include "machines/real/window/WindowLayout.h"

namespace platform::window {
namespace {

using input::Key;
using input::KeyAction;
using input::KeyPress;

constexpr int DefaultFramesPerSecond = 60;
// The most window rows handed to the system as one rectangle.
constexpr int BandRows = 32;
// Without a connection to wait on, the pause wakes this often to pump the events.
constexpr int PumpIntervalMs = 10;
// With one, the pause still wakes now and then: SDL keeps the screensaver off from its
// event pump (every 30 s) while the window is up.
constexpr int QuietPumpIntervalMs = 10000;
// Pump skips SDL's event pump while the connection has nothing to read, but not
// for longer than this.
constexpr Uint64 FullPumpIntervalMs = 1000;
// How long a new window waits for the window manager's frame.
constexpr Uint64 FrameWaitMs = 300;
// How long an announcement stays in the title.
constexpr Uint64 AnnouncementMs = 4000;
// How long the window's start is waited for before the run goes on without it (the
// window then shows up when the server answers).
constexpr auto StartWait = std::chrono::milliseconds(200);
// A server that has not come back from a call for this long is lost.
constexpr std::int64_t LostAfterMs = 5000;
// While the window's thread is in a call, the program looks at it this often.
constexpr int BusyLookMs = 250;
// At the end, how long the window's thread is given to close the window.
constexpr auto CloseWait = std::chrono::milliseconds(50);

// Whether fd has something to read, without waiting.
bool Readable(int fd) {
  pollfd watched{fd, POLLIN, 0};
  return ::poll(&watched, 1, 0) > 0;
}

// What the command line asked of the window.
struct Wanted {
  int scale = 0;  // 0: the largest that fits
  bool fullscreen = false;
  unsigned long windowId = 0;  // another program's window to show in, or 0
};

Wanted& Asked() {
  static Wanted wanted;
  return wanted;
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

bool DisplayNamed() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}

// A list of drivers as SDL_VIDEODRIVER gives it (names between commas, in any case)
// without `driver`; `found` tells whether it was there.
std::string Without(std::string_view list, std::string_view driver, bool& found) {
  std::string kept;
  found = false;
  for (std::size_t start = 0; start <= list.size();) {
    const std::size_t comma = std::min(list.find(',', start), list.size());
    const std::string_view name = list.substr(start, comma - start);
    start = comma + 1;
    if (name.size() == driver.size() && SDL_strncasecmp(name.data(), driver.data(), name.size()) == 0) {
      found = true;
    } else if (!name.empty()) {
      kept.append(kept.empty() ? "" : ",").append(name);
    }
  }
  return kept;
}

// SDL tries X11 first, then Wayland (or the drivers SDL_VIDEODRIVER lists). A Wayland
// compositor that SDL's video start would crash on is taken out of its way: only X11
// is left to try, where there is an X display to try. False when nothing is left.
bool AvoidUnusableWayland() {
  const char* chosen = std::getenv("SDL_VIDEODRIVER");
  const bool byUser = chosen != nullptr && *chosen != '\0';
  bool listed = true;
  const std::string kept = byUser ? Without(chosen, "wayland", listed) : std::string();
  if (!listed || ProbeWayland() != WaylandCompositor::Unusable) return true;
  if (byUser) {
    if (kept.empty()) return false;
    setenv("SDL_VIDEODRIVER", kept.c_str(), 1);
    return true;
  }
  const char* x11 = std::getenv("DISPLAY");
  if (x11 == nullptr || *x11 == '\0') return false;
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  return true;
}

// SDL falls back to drivers that show nothing to anyone when there is no display.
bool InvisibleDriver(const char* driver) {
  return driver == nullptr || std::strcmp(driver, "offscreen") == 0 ||
         std::strcmp(driver, "dummy") == 0;
}

// The window's description of a key press, in the terms of input/KeyPress.h.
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

struct WindowDeleter {
  void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
};

// Holds SDL video for as long as the window lives: the first member, so the last
// thing to go.
struct VideoHold {
  VideoHold() = default;
  VideoHold(const VideoHold&) = delete;
  VideoHold& operator=(const VideoHold&) = delete;
  ~VideoHold() { sdl::Stop(SDL_INIT_VIDEO); }
};

// The window draws straight into its own surface and hands the system only the
// rectangles that changed. A renderer would send the whole scaled picture every
// frame, which on a display without a graphics card (a remote X server, a software
// GL) costs a good part of a CPU at sixty frames a second.
class WindowDisplay final : public Display, private EventSource {
 public:
  // Makes the window. False when it cannot be had.
  bool Create();
  // Shows the picture in another program's window, at whatever size it has. False
  // when it cannot be had.
  bool Borrow(unsigned long id);

  void Show(const std::uint8_t* frame, const raster::RowSpans& changed,
            const raster::TextLog& texts) override;
  int FramesPerSecond() const override { return framesPerSecond_; }
  bool FramesOnTheClock() const override { return true; }
  EventSource* Events() override { return this; }
  void Announce(std::string_view text) override;
  std::vector<KeyAction> Pump(bool fdQuiet) override;
  bool Lost() const override { return lost_; }
  int Fd() const override { return eventFd_; }
  // How long the thread that drives it may sleep before Pump must run again, in ms.
  int MaxSleepMs() const override {
    if (!got_.empty()) return 0;
    int most = eventFd_ >= 0 ? QuietPumpIntervalMs : PumpIntervalMs;
    if (titleUntilMs_ != 0) {
      const Uint64 now = SDL_GetTicks64();
      most = std::min<int>(most, titleUntilMs_ > now ? static_cast<int>(titleUntilMs_ - now) : 0);
    }
    return most;
  }

 private:
  // Draws the part of the last frame that covers `rows` (frame pixels) into the
  // window's surface and hands it to the system; with `whole`, the bars around it
  // too, and the caller hands over the whole window.
  void Draw(const raster::RowSpans& rows, bool whole);
  void Paint();
  // The window, `scale` times the picture, made smaller where it would not fit the
  // usable area with the frame the window manager puts around it.
  void FitFrame(const SDL_Rect& usable, int scale);
  // Handles the events SDL has; true when the window must be repainted.
  bool HandleEvents();
  // Pumps SDL's events until none is left, repainting as they ask.
  void PumpAll();
  void OnKey(const SDL_KeyboardEvent& event);
  void ToggleFullscreen();
  void ReadRefreshRate();

  VideoHold video_;
  std::unique_ptr<SDL_Window, WindowDeleter> window_;
  const std::uint8_t* frame_ = nullptr;  // the presenter's last frame, kept by it
  std::vector<int> columns_;
  std::vector<SDL_Rect> updates_;
  int eventFd_ = -1;
  Uint64 lastFullPumpMs_ = 0;
  int framesPerSecond_ = DefaultFramesPerSecond;
  Box windowed_;  // where the window stood before it went fullscreen
  bool wasMaximized_ = false;
  // The text input that follows the last key press is dropped (Alt, Ctrl held).
  bool dropText_ = false;
  std::vector<KeyAction> got_;  // the keys for the next Pump to hand back
  Uint64 titleUntilMs_ = 0;     // when an announcement leaves the title; 0: none there
  bool lost_ = false;           // the compositor went away
};

bool WindowDisplay::Create() {
  if (Asked().windowId != 0) return Borrow(Asked().windowId);
  SDL_Rect usable{0, 0, raster::Width, raster::Height};
  SDL_GetDisplayUsableBounds(0, &usable);
  const int fitting = InitialScale(usable.w, usable.h);
  const int scale = Asked().scale > 0 ? std::min(Asked().scale, fitting) : fitting;
  window_.reset(SDL_CreateWindow("radarscope", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                 raster::Width * scale, raster::Height * scale,
                                 SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
  if (!window_) return false;
  SDL_SetWindowMinimumSize(window_.get(), MinimumWidth, MinimumHeight);
  ShowIcon(window_.get());
  FitFrame(usable, scale);
  // On X11 the system's own framebuffer (shared memory), not one made of a GL texture.
  // Wayland has none of its own: there the surface is a texture's, and the hint would
  // leave the window without one.
  if (std::strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_GetWindowSurface(window_.get()) == nullptr) return false;
  SDL_StartTextInput();
  ReadRefreshRate();
  eventFd_ = window::ConnectionFd(window_.get());
  if (Asked().fullscreen) ToggleFullscreen();
  Paint();
  PumpAll();
  return true;
}

bool WindowDisplay::Borrow(unsigned long id) {
  window_.reset(SDL_CreateWindowFrom(reinterpret_cast<const void*>(static_cast<std::uintptr_t>(id))));
  if (!window_) return false;
  if (std::strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0)
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_GetWindowSurface(window_.get()) == nullptr) return false;
  ReadRefreshRate();
  eventFd_ = window::ConnectionFd(window_.get());
  Paint();
  PumpAll();
  return true;
}

void WindowDisplay::FitFrame(const SDL_Rect& usable, int scale) {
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

void WindowDisplay::Draw(const raster::RowSpans& rows, bool whole) {
  SDL_Surface* surface = SDL_GetWindowSurface(window_.get());
  if (surface == nullptr) return;
  const Box box = PictureBox(surface->w, surface->h);
  std::array<Uint32, 16> colours{};
  std::array<std::uint64_t, 16> pairs{};  // each colour twice, for two words side by side
  for (std::size_t i = 0; i < colours.size(); ++i) {
    const raster::Rgb rgb = raster::RgbOf(static_cast<std::uint8_t>(i));
    colours[i] = SDL_MapRGB(surface->format, rgb.r, rgb.g, rgb.b);
    pairs[i] = (std::uint64_t{colours[i]} << 32) | colours[i];
  }
  if (whole) SDL_FillRect(surface, nullptr, colours[0]);
  if (frame_ == nullptr || box.width <= 0 || box.height <= 0 || rows.Empty()) return;
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
  const auto bytes = static_cast<std::size_t>(surface->format->BytesPerPixel);
  // Where each window column takes its pixel from (nearest neighbour, whole factors
  // or not), worked out once for the picture's width.
  // In the usual format at a whole factor, they go without the table.
  const int factor = bytes == 4 && box.width % raster::Width == 0 ? box.width / raster::Width : 0;
  if (factor == 0) {
    columns_.resize(static_cast<std::size_t>(box.width));
    for (int x = 0; x < box.width; ++x) columns_[static_cast<std::size_t>(x)] = x * raster::Width / box.width;
  }
  // The window rows that show the changed rows; in each, the window pixels that show
  // its span, rounded outwards, so that a picture shrunk to fit has every window
  // pixel redrawn whose source pixel changed.
  const raster::Rect& area = rows.Box();
  const int top = box.y + area.y0 * box.height / raster::Height;
  const int bottom = box.y + ((area.y1 + 1) * box.height + raster::Height - 1) / raster::Height;
  // The system takes the changed pixels as a few rectangles: the rows in bands, each
  // band the box of its rows' spans.
  updates_.clear();
  SDL_Rect band{0, 0, 0, 0};
  auto flush = [&] {
    if (band.w > 0) updates_.push_back(band);
    band = {0, 0, 0, 0};
  };
  int previousSourceRow = -1;
  const Uint8* previousRow = nullptr;
  for (int y = top; y < bottom; ++y) {
    if ((y - top) % BandRows == 0) flush();
    const int sourceRow = (y - box.y) * raster::Height / box.height;
    if (rows.Left(sourceRow) > rows.Right(sourceRow)) continue;
    const int left = box.x + rows.Left(sourceRow) * box.width / raster::Width;
    const int right = box.x + ((rows.Right(sourceRow) + 1) * box.width + raster::Width - 1) / raster::Width;
    auto* row = static_cast<Uint8*>(surface->pixels) + static_cast<std::ptrdiff_t>(y) * surface->pitch;
    const auto from = static_cast<std::size_t>(left) * bytes;
    const auto length = static_cast<std::size_t>(right - left) * bytes;
    if (sourceRow == previousSourceRow) {
      // A scaled-up row repeats the one above it.
      std::memcpy(row + from, previousRow + from, length);
    } else {
      const std::uint8_t* source = frame_ + static_cast<std::size_t>(sourceRow) * raster::Width;
      if (factor == 2) {
        // Each frame pixel as one store of its two words.
        Uint8* pixel = row + from;
        const int last = rows.Right(sourceRow);
        for (int x = rows.Left(sourceRow); x <= last; ++x, pixel += 8) std::memcpy(pixel, &pairs[source[x] & 15], 8);
      } else if (factor > 0) {
        // Each frame pixel spread over `factor` words.
        auto* pixel = reinterpret_cast<Uint32*>(row) + left;
        const int last = rows.Right(sourceRow);
        for (int x = rows.Left(sourceRow); x <= last; ++x) {
          const Uint32 colour = colours[source[x] & 15];
          for (int k = 0; k < factor; ++k) *pixel++ = colour;
        }
      } else if (bytes == 4) {
        // The usual format, one word a pixel.
        const int* column = columns_.data() - box.x;
        auto* pixel = reinterpret_cast<Uint32*>(row);
        for (int x = left; x < right; ++x) pixel[x] = colours[source[column[x]] & 15];
      } else {
        const int* column = columns_.data() - box.x;
        for (int x = left; x < right; ++x) {
          const Uint32 colour = colours[source[column[x]] & 15];
          std::memcpy(row + static_cast<std::size_t>(x) * bytes, &colour, bytes);  // little-endian formats
        }
      }
      previousSourceRow = sourceRow;
      previousRow = row;
    }
    if (band.w == 0) {
      band = {left, y, right - left, 1};
    } else {
      const int bandRight = std::max(band.x + band.w, right);
      band.x = std::min(band.x, left);
      band.w = bandRight - band.x;
      band.h = y - band.y + 1;
    }
  }
  flush();
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  if (!whole && !updates_.empty())
    SDL_UpdateWindowSurfaceRects(window_.get(), updates_.data(), static_cast<int>(updates_.size()));
}

void WindowDisplay::Show(const std::uint8_t* frame, const raster::RowSpans& changed, const raster::TextLog&) {
  frame_ = frame;
  Draw(changed, false);
  // Handing over the picture waits for the window system, which reads whatever
  // events came meanwhile: they must not wait for the next wake. With none, SDL's
  // pump (a good part of a frame's work) waits for the connection to bring some.
  if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) == SDL_TRUE || EventsHeld(window_.get())) PumpAll();
}

void WindowDisplay::Paint() {
  Draw(raster::RowSpans::Screen(), true);
  SDL_UpdateWindowSurface(window_.get());
}

void WindowDisplay::Announce(std::string_view text) {
  SDL_SetWindowTitle(window_.get(), ("radarscope: " + std::string(text)).c_str());
  titleUntilMs_ = SDL_GetTicks64() + AnnouncementMs;
}

std::vector<KeyAction> WindowDisplay::Pump(bool fdQuiet) {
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

void WindowDisplay::PumpAll() {
  lastFullPumpMs_ = SDL_GetTicks64();
  // A repaint talks to the window system too, and may bring more events.
  while (HandleEvents()) Paint();
}

bool WindowDisplay::HandleEvents() {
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

void WindowDisplay::OnKey(const SDL_KeyboardEvent& event) {
  const bool fullscreen = (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN) != 0;
  const KeyAction action = input::TranslateWindowKey(Describe(event.keysym), fullscreen);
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

void WindowDisplay::ToggleFullscreen() {
  SDL_Window* window = window_.get();
  const Uint32 flags = SDL_GetWindowFlags(window);
  if ((flags & SDL_WINDOW_FULLSCREEN) == 0) {
    // A maximised window goes back to being maximised; any other to where it stood.
    wasMaximized_ = (flags & SDL_WINDOW_MAXIMIZED) != 0;
    SDL_GetWindowPosition(window, &windowed_.x, &windowed_.y);
    SDL_GetWindowSize(window, &windowed_.width, &windowed_.height);
    SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
  } else {
    SDL_SetWindowFullscreen(window, 0);
    // Not every window manager gives the window back where it stood and at its size.
    if (!wasMaximized_) {
      SDL_SetWindowSize(window, windowed_.width, windowed_.height);
      SDL_SetWindowPosition(window, windowed_.x, windowed_.y);
    }
  }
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


std::int64_t SteadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Wakes a poll that waits on it; read back to zero by Drain.
struct Signal {
  int fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  Signal() = default;
  Signal(const Signal&) = delete;
  Signal& operator=(const Signal&) = delete;
  ~Signal() {
    if (fd >= 0) close(fd);
  }
  void Raise() const {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(fd, &one, sizeof one);
  }
  void Drain() const {
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t got = ::read(fd, &count, sizeof count);
  }
};

// What the program's thread and the window's own share. Every call into SDL's video
// and the window system is made on the window's thread, so that a server that stops
// answering holds only that thread: the program's goes on, handing over frames that
// wait here (merged, the latest pixels of every changed span) and taking the keys.
struct Shared {
  std::mutex mutex;
  std::condition_variable changed;
  // Under the mutex:
  std::vector<std::uint8_t> frame = std::vector<std::uint8_t>(raster::Width * raster::Height);
  raster::RowSpans spans;      // of `frame`, not yet drawn
  std::vector<KeyAction> keys;  // got, not yet taken
  std::string announcement;
  bool announced = false;
  bool closing = false;  // the program is done with the window
  bool closed = false;   // the window's thread has closed it
  enum class Start { Pending, Video, Failed } start = Start::Pending;
  bool windowMade = false;

  // Set by the window's thread, read by the program's:
  std::atomic<std::int64_t> busySinceMs{0};  // when it went into a call that has not come back; 0: none
  std::atomic<bool> lost{false};
  std::atomic<int> framesPerSecond{DefaultFramesPerSecond};

  Signal toWindow;   // frames, an announcement, the close
  Signal toProgram;  // keys, the lost display
};

// The window's thread, if one runs: an X library giving up (the server went away)
// calls exit() there.
std::atomic<std::thread::id> windowThread{};
std::shared_ptr<Shared> running;  // the window's, kept for that exit

// Registered once, after the terminal's handler: runs first. On the window's thread
// the window is lost; the thread stops there, and the program's thread ends the run
// as for any lost display.
void OnLibraryExit() {
  if (windowThread.load() != std::this_thread::get_id() || !running) return;
  running->lost = true;
  running->toProgram.Raise();
  for (;;) pause();
}

// The window's thread: starts SDL video and makes the window, then draws what is
// handed over and pumps the events until the program closes it.
void RunWindow(const std::shared_ptr<Shared>& shared) {
  windowThread = std::this_thread::get_id();
  // A start that fails after the program has gone on without waiting for it is a
  // lost window.
  auto report = [&shared](Shared::Start start) {
    std::lock_guard lock(shared->mutex);
    shared->start = start;
    shared->changed.notify_all();
    if (start == Shared::Start::Failed) {
      shared->lost = true;
      shared->toProgram.Raise();
    }
  };
  shared->busySinceMs = SteadyMs();
  bool started = false;
  {
    sdl::QuietStderr quiet;
    started = sdl::Start(SDL_INIT_VIDEO);
  }
  if (!started) {
    report(Shared::Start::Failed);
    return;
  }
  std::unique_ptr<WindowDisplay> window;
  {
    sdl::QuietStderr quiet;
    window = std::make_unique<WindowDisplay>();  // from here on it holds SDL video
    if (InvisibleDriver(SDL_GetCurrentVideoDriver())) {
      report(Shared::Start::Failed);
      return;
    }
    report(Shared::Start::Video);
    if (!window->Create()) {
      shared->lost = true;
      shared->toProgram.Raise();
      return;
    }
  }
  shared->framesPerSecond = window->FramesPerSecond();
  std::vector<std::uint8_t> frame(shared->frame.size());
  raster::RowSpans spans;
  for (;;) {
    std::string announcement;
    bool announced = false;
    {
      std::lock_guard lock(shared->mutex);
      if (shared->closing) break;
      if (!shared->windowMade) {
        shared->windowMade = true;
        shared->spans.Add(raster::Rect::Screen());
      }
      spans = shared->spans;
      shared->spans.Clear();
      const raster::Rect& box = spans.Box();
      for (int y = box.y0; !spans.Empty() && y <= box.y1; ++y) {
        if (spans.Left(y) > spans.Right(y)) continue;
        const std::size_t at = static_cast<std::size_t>(y) * raster::Width + static_cast<std::size_t>(spans.Left(y));
        std::memcpy(frame.data() + at, shared->frame.data() + at, static_cast<std::size_t>(spans.Right(y) - spans.Left(y) + 1));
      }
      announced = std::exchange(shared->announced, false);
      announcement = std::move(shared->announcement);
    }
    shared->busySinceMs = SteadyMs();
    if (announced) window->Announce(announcement);
    if (!spans.Empty()) window->Show(frame.data(), spans, raster::TextLog{});
    std::vector<KeyAction> got = window->Pump(false);
    shared->framesPerSecond = window->FramesPerSecond();
    shared->busySinceMs = 0;
    if (window->Lost()) {
      shared->lost = true;
      shared->toProgram.Raise();
      break;
    }
    if (!got.empty()) {
      {
        std::lock_guard lock(shared->mutex);
        shared->keys.insert(shared->keys.end(), got.begin(), got.end());
      }
      shared->toProgram.Raise();
    }
    // Sleeps until a frame or the close is handed over, the window system has events,
    // or the window must be pumped again.
    pollfd watched[2] = {{shared->toWindow.fd, POLLIN, 0}, {window->Fd(), POLLIN, 0}};
    ::poll(watched, window->Fd() >= 0 ? 2 : 1, window->MaxSleepMs());
    shared->toWindow.Drain();
  }
  shared->busySinceMs = SteadyMs();
  window.reset();
  shared->busySinceMs = 0;
  std::lock_guard lock(shared->mutex);
  shared->closed = true;
  shared->changed.notify_all();
}

// The window as the program's thread sees it: frames and announcements handed over,
// keys taken, without ever waiting for the window system.
class WindowHandle final : public Display, private EventSource {
 public:
  explicit WindowHandle(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}

  ~WindowHandle() override {
    std::unique_lock lock(shared_->mutex);
    shared_->closing = true;
    shared_->toWindow.Raise();
    // A thread that does not come back in time is left where it is, with SDL as it is:
    // the process is ending, and the server cleans up after it.
    if (!shared_->changed.wait_for(lock, CloseWait, [this] { return shared_->closed; })) sdl::Abandon();
  }

  void Show(const std::uint8_t* frame, const raster::RowSpans& changed, const raster::TextLog&) override {
    {
      std::lock_guard lock(shared_->mutex);
      const raster::Rect& box = changed.Box();
      for (int y = box.y0; !changed.Empty() && y <= box.y1; ++y) {
        if (changed.Left(y) > changed.Right(y)) continue;
        const std::size_t at = static_cast<std::size_t>(y) * raster::Width + static_cast<std::size_t>(changed.Left(y));
        std::memcpy(shared_->frame.data() + at, frame + at, static_cast<std::size_t>(changed.Right(y) - changed.Left(y) + 1));
      }
      shared_->spans.Add(changed);
    }
    shared_->toWindow.Raise();
  }

  int FramesPerSecond() const override { return shared_->framesPerSecond; }
  bool FramesOnTheClock() const override { return true; }
  EventSource* Events() override { return this; }

  void Announce(std::string_view text) override {
    {
      std::lock_guard lock(shared_->mutex);
      shared_->announcement = text;
      shared_->announced = true;
    }
    shared_->toWindow.Raise();
  }

 private:
  std::vector<KeyAction> Pump(bool /*fdQuiet*/) override {
    shared_->toProgram.Drain();
    std::lock_guard lock(shared_->mutex);
    return std::exchange(shared_->keys, {});
  }

  int MaxSleepMs() const override { return shared_->busySinceMs != 0 ? BusyLookMs : -1; }
  int Fd() const override { return shared_->toProgram.fd; }

  bool Lost() const override {
    if (shared_->lost) return true;
    const std::int64_t since = shared_->busySinceMs;
    return since != 0 && SteadyMs() - since >= LostAfterMs;
  }

  std::shared_ptr<Shared> shared_;
};

}  // namespace

void SetIcon(const IconPicture& icon) { Icon() = icon; }

void Configure(int scale, bool fullscreen, unsigned long windowId) {
  Asked() = {scale, fullscreen, windowId};
}

std::unique_ptr<Display> Open(bool /*named*/) {
  if (!DisplayNamed()) return nullptr;
  {
    sdl::QuietStderr quiet;
    if (!AvoidUnusableWayland()) return nullptr;
  }
  // A Wayland compositor takes a window's icon from the menu entry its app id names
  // (the protocol has no way to hand it the pixels), so the app id is the entry's name.
  // On X11 the window's class stays "radarscope", the entry's StartupWMClass.
  setenv("SDL_VIDEO_WAYLAND_WMCLASS", "invalid.radarscope.radarscope", 0);
  auto shared = std::make_shared<Shared>();
  if (shared->toWindow.fd < 0 || shared->toProgram.fd < 0) return nullptr;
  static const bool registered = std::atexit(OnLibraryExit) == 0;
  static_cast<void>(registered);
  running = shared;
  try {
    std::thread([shared] { RunWindow(shared); }).detach();
  } catch (const std::system_error&) {
    return nullptr;
  }
  // Where SDL video cannot start here (no server at the address, a driver no one
  // sees), the next display is tried. A server that has not answered by the time
  // waited is taken as there: the window shows up when it answers, and is lost when it
  // does not within some seconds.
  std::unique_lock lock(shared->mutex);
  shared->changed.wait_for(lock, StartWait, [&shared] { return shared->start != Shared::Start::Pending; });
  if (shared->start == Shared::Start::Failed) return nullptr;
  return std::make_unique<WindowHandle>(shared);
}

}  // namespace platform::window

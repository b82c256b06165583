#pragma once
// The SDL2 window itself: made (or borrowed from another program), drawn into, its
// events handled. Every call is made on one thread, the one that made it.

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

#include "core/input/KeyPress.h"
#include "core/raster/Framebuffer.h"
#include "machines/real/sdl/Sdl.h"
#include "machines/real/window/Scaler.h"
#include "machines/real/window/WindowLayout.h"

namespace platform::window {

// What the command line asked of the window.
struct WindowWishes {
  int scale = 0;  // 0: the largest that fits
  bool fullscreen = false;
  unsigned long windowId = 0;  // another program's window to show in, or 0
};

constexpr int DefaultFramesPerSecond = 60;
// Without a connection to wait on, the window is pumped this often.
constexpr int PumpIntervalMs = 10;
// With one, it is still pumped now and then: SDL keeps the screensaver off from its
// event pump (every 30 s) while the window is up.
constexpr int QuietPumpIntervalMs = 10000;

// The picture a window shows, 640 × 480 palette indices, and its spans changed since
// the window last drew them: another thread writes both, and either is touched only
// while holding `lock`.
struct SharedPicture {
  const std::uint8_t* pixels = nullptr;
  raster::RowSpans* pending = nullptr;
  std::mutex* lock = nullptr;
};

// A way to show the picture in the window that draws nothing on the window's thread
// (another thread hands it to the window system on a connection of its own).
struct DrawnElsewhere {
  // Tried on the window made: true when the picture is drawn that way from then on.
  std::function<bool(SDL_Window*)> take;
  // The whole picture is wanted in a window of this many pixels across and down.
  std::function<void(int width, int height)> repaint;
};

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
class SdlWindow {
 public:
  SdlWindow(SharedPicture picture, DrawnElsewhere elsewhere)
      : picture_(picture), elsewhere_(std::move(elsewhere)) {}

  // Makes the window as `wishes` asks. False when it cannot be had.
  bool Create(const WindowWishes& wishes);
  // Shows the picture in another program's window, at whatever size it has. False
  // when it cannot be had.
  bool Borrow(unsigned long id);

  // Draws the picture's pending spans and hands them to the system. Repaints are drawn
  // from the picture too. Never needed while the picture is drawn elsewhere.
  void Show();
  // The display's refresh rate, or 60.
  int FramesPerSecond() const { return framesPerSecond_; }
  // A word in the title for a few seconds.
  void Announce(std::string_view text);
  // Handles the window system's events (repainting as they ask); returns the keys got
  // since the last Pump, in order. `fdQuiet`: the caller has just seen Fd with nothing
  // to read.
  std::vector<input::KeyAction> Pump(bool fdQuiet);
  // The compositor has gone.
  bool Lost() const { return lost_; }
  // The window system's connection, readable when events come; -1 when there is none
  // to wait on.
  int Fd() const { return eventFd_; }
  // How long the caller may sleep before Pump must run again, in ms.
  int MaxSleepMs() const {
    if (!got_.empty()) return 0;
    int most = eventFd_ >= 0 ? QuietPumpIntervalMs : PumpIntervalMs;
    if (titleUntilMs_ != 0) {
      const Uint64 now = SDL_GetTicks64();
      most = std::min<int>(most, titleUntilMs_ > now ? static_cast<int>(titleUntilMs_ - now) : 0);
    }
    return most;
  }

 private:
  // Takes the window's surface, unless the picture is drawn elsewhere. False when there
  // is neither.
  bool TakeSurface();
  // Draws the picture's pending spans into the window's surface and hands them to the
  // system; with `whole`, all of it and the bars around it, and the caller hands over
  // the whole window. The lock is held for the drawing alone, never while the window
  // system is waited for. False when nothing was drawn.
  bool Draw(bool whole);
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
  // Whether the window is fullscreen: by the window manager, or covering the screen
  // where none runs.
  bool Fullscreen() const;
  void ReadRefreshRate();

  VideoHold video_;
  std::unique_ptr<SDL_Window, WindowDeleter> window_;
  const SharedPicture picture_;
  const DrawnElsewhere elsewhere_;
  bool drawnElsewhere_ = false;
  raster::RowSpans drawing_;  // the spans being drawn
  std::vector<SDL_Rect> updates_;
  int eventFd_ = -1;
  Uint64 lastFullPumpMs_ = 0;
  int framesPerSecond_ = DefaultFramesPerSecond;
  Scaler scaler_;
  Box windowed_;  // where the window stood before it went fullscreen
  bool wasMaximized_ = false;
  bool coversScreen_ = false;  // made to cover the screen, without a window manager
  // The text input that follows the last key press is dropped (Alt, Ctrl held).
  bool dropText_ = false;
  std::vector<input::KeyAction> got_;  // the keys for the next Pump to hand back
  Uint64 titleUntilMs_ = 0;     // when an announcement leaves the title; 0: none there
  bool lost_ = false;           // the compositor went away
};

}  // namespace platform::window

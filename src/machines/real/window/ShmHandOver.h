#pragma once
// The picture handed to an X server straight from the program's thread, on a
// connection of its own and through shared memory, without ever waiting for the
// server: a frame is handed over only once the server has taken the one before, and
// until then its spans wait for the next. Only where the server shares memory with
// the program (a local server) and the window's pixels are 32-bit true colour.

#include <SDL_rect.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/raster/Framebuffer.h"
#include "machines/real/window/Scaler.h"

namespace platform::window {

class ShmHandOver {
 public:
  // Connects to the X server of $DISPLAY for window `window` (the X id of one already
  // made) and sets up the shared memory, waiting for the server's answers; nullptr
  // where the hand-over cannot be had.
  static std::unique_ptr<ShmHandOver> Open(std::uint32_t window);

  ShmHandOver(const ShmHandOver&) = delete;
  ShmHandOver& operator=(const ShmHandOver&) = delete;
  ~ShmHandOver();

  // Whether the server has taken the last frame handed over (or none waits), looked for
  // without waiting.
  bool Taken();
  // Draws the spans `rows` of `frame` (640 × 480 palette indices) scaled into a window
  // of `width` × `height` pixels and hands them to the server, and with `whole` all of
  // the window, the bars around the picture too; `nowMs` on the steady clock. Only once
  // Taken(). Never waits.
  void Hand(const std::uint8_t* frame, const raster::RowSpans& rows, int width, int height, bool whole,
            std::int64_t nowMs);
  // The connection has failed, or the server refused a request: nothing more is shown.
  bool Broken() const;
  // When the frame the server has not yet taken was handed over (steady ms), or 0.
  std::int64_t WaitingSinceMs() const { return waitingSinceMs_; }
  // The wait is counted from now: the program was stopped meanwhile.
  void Rewait(std::int64_t nowMs) {
    if (waitingSinceMs_ != 0) waitingSinceMs_ = nowMs;
  }

 private:
  struct Connection;
  explicit ShmHandOver(std::unique_ptr<Connection> connection);
  // Shared memory for `bytes` at least, attached to the server: false when it cannot be
  // had. `checked`: waits for the server to say whether it took it.
  bool Attach(std::size_t bytes, bool checked);
  void Detach();

  std::unique_ptr<Connection> connection_;
  std::array<std::uint32_t, 16> colours_{};
  Scaler scaler_;
  std::vector<SDL_Rect> bands_;
  std::uint8_t* memory_ = nullptr;
  std::size_t bytes_ = 0;
  int shmId_ = -1;
  std::uint32_t segment_ = 0;  // the server's name for it; 0: none
  bool unlinkWhenTaken_ = false;  // the memory goes once the server has attached it
  unsigned int fence_ = 0;        // the request whose reply says the server has the frame
  bool waiting_ = false;
  std::int64_t waitingSinceMs_ = 0;
  bool broken_ = false;
};

}  // namespace platform::window

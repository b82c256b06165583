#pragma once
// A display shows the framebuffer: the SDL2 window, or the terminal itself. One is
// chosen at graphics start from a table of drivers tried in order.

#include <cstdint>
#include <memory>

#include "platform/raster/Framebuffer.h"

namespace platform {

class Display {
 public:
  virtual ~Display() = default;

  // Shows a composed frame (640 × 480 palette indices, the afterglow of the flashes already applied).
  // `changed` bounds every pixel that differs from the frame shown before; it is the
  // whole screen for the first frame and after Invalidate().
  virtual void Show(const std::uint8_t* frame, const raster::Rect& changed) = 0;

  // Handles what the display has pending (input events, resize, expose, close) and
  // repaints from the last frame if the system asked for it. Called whenever the
  // program gives the platform time, and often while a pause sleeps.
  virtual void Pump() = 0;

  // The most frames a second it takes.
  virtual int FramesPerSecond() const = 0;

  // How long the pause may sleep before Pump must run again, in ms; -1: only
  // terminal input wakes this display.
  virtual int MaxSleepMs() const = 0;

  // Called before the text console writes while this display is up: a display that
  // shares the terminal moves the cursor out of its picture.
  virtual void ReleaseConsole() {}

  // Called when the program stops or suspends (Ctrl+Z) and when it resumes.
  virtual void Suspend() {}
  virtual void Resume() {}
};

struct DisplayDriver {
  const char* name;
  // Returns the display, or nullptr when this kind cannot be had here.
  std::unique_ptr<Display> (*open)();
};

}  // namespace platform

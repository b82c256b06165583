#pragma once
// A display shows the framebuffer: the SDL2 window, or the terminal itself in one of
// its modes. One is chosen at graphics start from a table of drivers tried in order;
// the user may name one.

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "core/raster/Framebuffer.h"

namespace platform {

class Display {
 public:
  virtual ~Display() = default;

  // Shows a composed frame (640 × 480 palette indices, the afterglow of the flashes already applied).
  // `changed` bounds every pixel that differs from the frame shown before; it is the
  // whole screen for the first frame. The presenter keeps the frame where it is,
  // unchanged until the next Show: a display keeps the pointer to repaint from.
  virtual void Show(const std::uint8_t* frame, const raster::Rect& changed) = 0;
  // The same with what changed told row by row, for a display that can use it.
  virtual void ShowRows(const std::uint8_t* frame, const raster::RowSpans& changed) { Show(frame, changed.Box()); }

  // Handles what the display has pending (input events, resize, expose, close) and
  // repaints from the last frame if the system asked for it. Called whenever the
  // program gives the platform time, and often while a pause sleeps. `eventFdQuiet`:
  // the caller has just seen EventFd with nothing to read.
  virtual void Pump(bool eventFdQuiet) = 0;

  // The most frames a second it takes.
  virtual int FramesPerSecond() const = 0;

  // How long the pause may sleep before Pump must run again, in ms; -1: only
  // terminal input (and EventFd) wakes this display.
  virtual int MaxSleepMs() const = 0;

  // A file descriptor that becomes readable when the display has events for Pump,
  // for the pause to wait on beside the terminal; -1 when there is none. Pump and
  // Show leave no event behind that has already been read from it.
  virtual int EventFd() const { return -1; }

  // Called before the text console writes while this display is up: a display that
  // shares the terminal moves the cursor out of its picture.
  virtual void ReleaseConsole() {}

  // Called when the program stops or suspends (Ctrl+Z) and when it resumes.
  virtual void Suspend() {}
  virtual void Resume() {}
};

struct DisplayDriver {
  const char* name;
  // Returns the display, or nullptr when this kind cannot be had here. `named`: the
  // user asked for this one by name, and it opens wherever it can work at all, even
  // where the usual order would pass it by (a terminal mode the terminal did not
  // report).
  std::unique_ptr<Display> (*open)(bool named);
};

// Opens the display of `drivers` that `wanted` names, if there is one and it can be
// had here; otherwise the first that can be had, in the table's order. nullptr when
// none can.
std::unique_ptr<Display> OpenDisplay(std::span<const DisplayDriver> drivers, std::string_view wanted);

}  // namespace platform

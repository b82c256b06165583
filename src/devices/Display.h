#pragma once
// A display shows the framebuffer. One is chosen at graphics start from a table of
// drivers tried in order; the user may name one.

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "core/input/KeyPress.h"
#include "core/raster/Framebuffer.h"
#include "core/raster/TextLog.h"

namespace platform {

// What a display has to look after between frames, for a machine that sleeps: input
// and window events, a resize, a close, an expose that wants the last frame again.
class EventSource {
 public:
  virtual ~EventSource() = default;

  // Handles what is pending and repaints from the last frame if the system asked for
  // it. To be called whenever the program gives the machine time, and often while a
  // pause sleeps. `fdQuiet`: the caller has just seen Fd with nothing to read. Returns the
  // keys got since the last Pump (by it or by Show), in order, for the machine to put
  // into the keyboard buffer: codes, scan codes, Ctrl-Break (the close button too).
  virtual std::vector<input::KeyAction> Pump(bool fdQuiet) = 0;

  // How long a sleep may last before Pump must run again, in ms (0 while keys got by
  // Show wait for it); -1: no longer than until terminal input, a signal or Fd wakes
  // it.
  virtual int MaxSleepMs() const = 0;

  // A file descriptor that becomes readable when there are events for Pump, for the
  // sleep to wait on beside the terminal; -1 when there is none. Pump and Show leave
  // no event behind that has already been read from it.
  virtual int Fd() const { return -1; }

  // The display's server has gone, or has not answered for some seconds (the terminal,
  // as a display, has hung up or fails its writes): the display is lost for good, and
  // the run ends (one exit status, whichever server it was).
  virtual bool Lost() const { return false; }
};

class Display {
 public:
  virtual ~Display() = default;

  // Shows a composed frame (640 × 480 palette indices, the afterglow of the flashes
  // already applied). `changed`: the spans of the rows that differ from the frame
  // shown before, never empty; the whole screen for the first frame. `texts`: the
  // texts drawn on the framebuffer since it was last cleared, for a display that
  // shows texts as characters (raster::StandingTexts tells which stand in the frame).
  // The presenter keeps the frame and the texts where they are, the frame unchanged
  // until the next Show: a display keeps the pointers to repaint from.
  virtual void Show(const std::uint8_t* frame, const raster::RowSpans& changed,
                    const raster::TextLog& texts) = 0;

  // The most frames a second it takes.
  virtual int FramesPerSecond() const = 0;

  // Whether its frames keep to that rate on the clock (frame k due at k / rate
  // seconds), as every real display's do, or come at most once a whole-millisecond
  // period (1000 / rate, rounded down) after the one before.
  virtual bool FramesOnTheClock() const { return false; }

  // The display's events, or nullptr when it has none to look after (its events, if
  // any, come by other ways).
  virtual EventSource* Events() { return nullptr; }

  // The text console is about to write while this display is up: a display that
  // shares the terminal moves the cursor out of its picture.
  virtual void ReleaseConsole() {}

  // A short word for the user from the machine (where a saved picture went), shown a
  // few seconds where the display has room for it (a window's title); by default
  // nowhere.
  virtual void Announce(std::string_view) {}

  // The program stops or suspends (Ctrl+Z), and resumes.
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

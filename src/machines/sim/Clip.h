#pragma once
// A clip of the radar screen: the program run on the simulated machine (no window, no
// terminal, no sound, no waiting), from the screen's first frame for a number of
// seconds of the run's own time, written as an animated GIF (core/gif/ClipWriter.h).

#include <cstdio>
#include <string>

#include "devices/Machine.h"

namespace platform::sim {

struct ClipRequest {
  std::string path;           // the GIF to write
  platform::LocalTime start;  // the clock's start
  int code = 1;               // typed at the prompt
  int seconds = 30;           // of the radar screen
};

// The frames a second the clip is taken at: two hundredths a frame, the shortest
// delay that every viewer shows as it is.
inline constexpr int ClipFramesPerSecond = 50;

// Runs `program` on a fresh simulated machine and writes the clip, through a
// temporary file beside it that is renamed when whole: nothing half-written is left,
// an ending signal meanwhile (Ctrl+C, SIGTERM, ...) taking it away before it ends the
// process. Says how far it is on `progress` (one line rewritten in place, ended when
// done), or nothing when null. True when the clip is written; otherwise `error` says
// why (the file cannot be written, the program ended before its radar screen, or its
// pauses take no time at the code given, so that its own time never reaches the end).
bool RecordClip(const ClipRequest& request, void (*program)(), std::FILE* progress, std::string& error);

}  // namespace platform::sim

#pragma once
// The one SDL2 set-up shared by every device that uses SDL. SDL is started
// quietly: it installs no signal handlers (the machine handles SIGINT and SIGTERM),
// logs nothing, and neither it nor the libraries it loads (ALSA, Xlib, Wayland, GL)
// may print on the terminal.

#include <cstdint>

namespace platform::sdl {

// Starts one SDL subsystem (SDL_INIT_AUDIO or SDL_INIT_VIDEO); a subsystem already
// started is not started again. False when the subsystem cannot start here.
bool Start(std::uint32_t subsystem);

// Quits one subsystem that Start started.
void Stop(std::uint32_t subsystem);

// Quits every subsystem started, then SDL itself: once, at program end, after every
// device that uses SDL is closed.
void Stop();

// A call into SDL that did not come back (a sound server that stopped answering): from
// then on Stop() leaves SDL as it is, since quitting it would wait for that call.
void Abandon();

// While one lives, whatever the process writes to file descriptor 2 goes to
// /dev/null: held around the library calls that may print (video start, window
// creation, audio device open).
class QuietStderr {
 public:
  QuietStderr();
  ~QuietStderr();
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace platform::sdl

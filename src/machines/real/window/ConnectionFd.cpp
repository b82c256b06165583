// Kept apart from the window: the X11 headers that SDL_syswm.h brings in define
// macros (KeyPress, None, Bool, ...) that clash with ordinary names.
#include "machines/real/window/ConnectionFd.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace platform::window {

int ConnectionFd(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11 &&
      info.info.x11.display != nullptr)
    return ConnectionNumber(info.info.x11.display);
#else
  (void)window;
#endif
  return -1;
}

}  // namespace platform::window

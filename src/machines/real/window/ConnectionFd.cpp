// Kept apart from the window: the X11 headers that SDL_syswm.h brings in define
// macros (KeyPress, None, Bool, ...) that clash with ordinary names.
#include "machines/real/window/ConnectionFd.h"

#include <SDL.h>
#include <SDL_syswm.h>
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#endif
#include <dlfcn.h>
#include <unistd.h>

namespace platform::window {

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {

// The window's connection to the X server, or nullptr on another video driver.
Display* X11Display(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return nullptr;
  return info.info.x11.display;
}

// A function of the X library SDL loaded for its X11 driver, asked for by name (the
// program links none of its own); nullptr where it is not loaded.
template <typename Function>
Function X11Function(const char* name) {
  void* library = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  return library != nullptr ? reinterpret_cast<Function>(dlsym(library, name)) : nullptr;
}

}  // namespace
#endif

int ConnectionFd(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  if (Display* display = X11Display(window)) return ConnectionNumber(display);
#else
  (void)window;
#endif
  return -1;
}

unsigned long X11Window(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) return info.info.x11.window;
#else
  (void)window;
#endif
  return 0;
}

bool EventsHeld(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  static const auto pending = X11Function<int (*)(Display*)>("XPending");
  if (Display* display = X11Display(window); pending != nullptr && display != nullptr) return pending(display) > 0;
#else
  (void)window;
#endif
  return true;
}

bool WindowManagerRuns(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  Display* display = X11Display(window);
  if (display == nullptr) return true;
  // Such a manager names its own window in this property of the root window.
  using InternAtom = Atom (*)(Display*, const char*, Bool);
  using GetProperty = int (*)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*, unsigned long*,
                              unsigned long*, unsigned char**);
  using Free = int (*)(void*);
  const auto intern = X11Function<InternAtom>("XInternAtom");
  const auto get = X11Function<GetProperty>("XGetWindowProperty");
  const auto release = X11Function<Free>("XFree");
  if (intern == nullptr || get == nullptr || release == nullptr) return true;
  const Atom check = intern(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == 0) return false;  // no client has ever named it
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const int got = get(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type, &format, &count,
                      &after, &data);
  const bool named = got == Success && type == XA_WINDOW && count == 1;
  if (data != nullptr) release(data);
  return named;
#else
  (void)window;
  return true;
#endif
}

bool ConnectionBroken(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_WAYLAND)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_WAYLAND) return false;
  // The library SDL loaded for its Wayland driver, as for X11 above.
  using GetError = int (*)(struct wl_display*);
  static const GetError getError = [] {
    void* library = dlopen("libwayland-client.so.0", RTLD_LAZY | RTLD_NOLOAD);
    return library != nullptr ? reinterpret_cast<GetError>(dlsym(library, "wl_display_get_error")) : nullptr;
  }();
  return getError != nullptr && info.info.wl.display != nullptr && getError(info.info.wl.display) != 0;
#else
  (void)window;
  return false;
#endif
}

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {

void (*onLostConnection)() = nullptr;

// The X library calls this when the connection fails, and exit() if it returns: it
// never does, so that nothing of the process is torn down under the threads that go
// on.
int OnIoError(Display*) {
  if (onLostConnection != nullptr) onLostConnection();
  for (;;) pause();
}

}  // namespace
#endif

void HoldOnLostConnection(void (*onLost)()) {
#if defined(SDL_VIDEO_DRIVER_X11)
  using Handler = int (*)(Display*);
  using SetHandler = Handler (*)(Handler);
  const auto set = X11Function<SetHandler>("XSetIOErrorHandler");
  if (set == nullptr) return;
  onLostConnection = onLost;
  set(OnIoError);
#else
  (void)onLost;
#endif
}

}  // namespace platform::window

#pragma once
// The window system's connection, for a wait that wakes when the window's events arrive.

struct SDL_Window;

namespace platform::window {

// The file descriptor of the window system's connection, readable when events
// arrive; -1 when the video driver gives none that can be waited on.
int ConnectionFd(SDL_Window* window);

// Whether events came that a wait on the connection would not see: read from it by
// the window system's library while it waited for a reply (a frame's hand-over waits
// for one) and held in its queue. Reads what the connection has. True when the video
// driver does not tell.
bool EventsHeld(SDL_Window* window);

// The window's id on its X server; 0 on another video driver.
unsigned long X11Window(SDL_Window* window);

// Whether the connection has failed for good (a Wayland compositor that went away,
// which SDL reports as a request to quit). An X server that goes away ends the X
// library's connection through exit() instead.
bool ConnectionBroken(SDL_Window* window);

// Whether a window manager that follows the desktop's common conventions (EWMH) runs
// on the window's X server. True on other video drivers, whose compositor is their
// window manager.
bool WindowManagerRuns(SDL_Window* window);

// Where the X library is loaded: when its connection fails, `onLost` is called on the
// thread that found it, which then stops there for good (instead of the library's
// exit(), which would tear the process down under its other threads).
void HoldOnLostConnection(void (*onLost)());

}  // namespace platform::window

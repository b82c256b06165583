#pragma once
// The window system's connection, for a wait that wakes when the window's events arrive.

struct SDL_Window;

namespace platform::window {

// The file descriptor of the window system's connection, readable when events
// arrive; -1 when the video driver gives none that can be waited on.
int ConnectionFd(SDL_Window* window);

}  // namespace platform::window

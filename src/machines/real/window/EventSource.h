#pragma once
// Where a window's events come from, for a wait that wakes when they arrive.

struct SDL_Window;

namespace platform::window {

// The file descriptor of the window system's connection, readable when events
// arrive; -1 when the video driver gives none that can be waited on.
int EventFd(SDL_Window* window);

}  // namespace platform::window

#include "machines/real/window/VideoDriver.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "machines/real/window/WaylandProbe.h"

namespace platform::window {
namespace {

// A list of drivers as SDL_VIDEODRIVER gives it (names between commas, in any case)
// without `driver`; `found` tells whether it was there.
std::string Without(std::string_view list, std::string_view driver, bool& found) {
  std::string kept;
  found = false;
  for (std::size_t start = 0; start <= list.size();) {
    const std::size_t comma = std::min(list.find(',', start), list.size());
    const std::string_view name = list.substr(start, comma - start);
    start = comma + 1;
    if (name.size() == driver.size() && SDL_strncasecmp(name.data(), driver.data(), name.size()) == 0) {
      found = true;
    } else if (!name.empty()) {
      kept.append(kept.empty() ? "" : ",").append(name);
    }
  }
  return kept;
}

}  // namespace

bool DisplayNamed() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}

bool AvoidUnusableWayland() {
  const char* chosen = std::getenv("SDL_VIDEODRIVER");
  const bool byUser = chosen != nullptr && *chosen != '\0';
  bool listed = true;
  const std::string kept = byUser ? Without(chosen, "wayland", listed) : std::string();
  if (!listed || ProbeWayland() != WaylandCompositor::Unusable) return true;
  if (byUser) {
    if (kept.empty()) return false;
    setenv("SDL_VIDEODRIVER", kept.c_str(), 1);
    return true;
  }
  const char* x11 = std::getenv("DISPLAY");
  if (x11 == nullptr || *x11 == '\0') return false;
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  return true;
}

bool InvisibleDriver(const char* driver) {
  return driver == nullptr || std::strcmp(driver, "offscreen") == 0 ||
         std::strcmp(driver, "dummy") == 0;
}

}  // namespace platform::window

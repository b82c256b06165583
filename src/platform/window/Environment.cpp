#include "platform/window/Environment.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <string_view>

namespace platform::sdl {
namespace {

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

bool IsSocket(const std::string& path, bool own) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 && S_ISSOCK(status.st_mode) && (!own || status.st_uid == getuid());
}

// A D-Bus address value: every byte outside [-0-9A-Za-z_/.\*] as %XX.
std::string EscapeBusValue(std::string_view value) {
  static const char hex[] = "0123456789abcdef";
  std::string escaped;
  for (const char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    const bool plain = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                       c == '-' || c == '_' || c == '/' || c == '.' || c == '\\' || c == '*';
    if (plain) {
      escaped += c;
    } else {
      escaped += '%';
      escaped += hex[byte >> 4];
      escaped += hex[byte & 15];
    }
  }
  return escaped;
}

// With no session bus address, libdbus looks for $XDG_RUNTIME_DIR/bus, and failing that
// (with an X display) launches a bus through dbus-launch. The bus that is there is
// named; with none, the session bus is disabled (SDL then goes without it: no
// screensaver inhibition, no input method).
void NoBusLaunch() {
  if (std::getenv("DBUS_SESSION_BUS_ADDRESS") != nullptr) return;
  const std::string runtime = Variable("XDG_RUNTIME_DIR");
  if (!runtime.empty() && IsSocket(runtime + "/bus", true)) {
    setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + EscapeBusValue(runtime + "/bus")).c_str(), 1);
    return;
  }
  setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
}

}  // namespace

void SteerLibraries() {
  NoBusLaunch();
}

}  // namespace platform::sdl

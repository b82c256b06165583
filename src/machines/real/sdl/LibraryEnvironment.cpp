#include "machines/real/sdl/LibraryEnvironment.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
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

// How much of a configuration file is read, and the longest line looked at: a client
// configuration is a few lines, and a file that never ends (a link to /dev/zero) must
// not hold the start.
constexpr std::size_t MaxFileBytes = 64 * 1024;
constexpr std::size_t MaxLineBytes = 4096;

bool IsRegularFile(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// Whether the configuration at `path` names a server ("default-server = ..."): read
// only where it is a regular file, no more than MaxFileBytes of it, lines longer than
// MaxLineBytes passed over.
bool NamesServer(const std::string& path) {
  if (!IsRegularFile(path)) return false;
  std::ifstream in(path, std::ios::binary);
  std::string line;
  std::size_t read = 0;
  bool tooLong = false;
  for (char c; read < MaxFileBytes && in.get(c); ++read) {
    if (c != '\n') {
      if (line.size() < MaxLineBytes) line += c;
      else tooLong = true;
      continue;
    }
    const std::size_t start = line.find_first_not_of(" \t");
    if (!tooLong && start != std::string::npos && line.compare(start, 14, "default-server") == 0) {
      const std::size_t equals = line.find_first_not_of(" \t", start + 14);
      if (equals != std::string::npos && line[equals] == '=' &&
          line.find_first_not_of(" \t\r", equals + 1) != std::string::npos)
        return true;
    }
    line.clear();
    tooLong = false;
  }
  return false;
}

// True when a file of libpulse's client configuration names a server: the one libpulse
// reads (PULSE_CLIENTCONFIG, else the user's, else the system's) and its .d folder.
// PULSE_CLIENTCONFIG naming anything but a regular file (a device, a pipe) is taken as
// absent, and unset, so that libpulse too reads the usual one instead.
bool ConfigurationNamesServer() {
  std::string file = Variable("PULSE_CLIENTCONFIG");
  if (!file.empty() && !IsRegularFile(file)) {
    unsetenv("PULSE_CLIENTCONFIG");
    file.clear();
  }
  if (file.empty()) {
    const std::string configHome = Variable("XDG_CONFIG_HOME");
    const std::string home = Variable("HOME");
    const std::string user = !configHome.empty() ? configHome + "/pulse/client.conf"
                             : !home.empty()     ? home + "/.config/pulse/client.conf"
                                                 : "";
    file = !user.empty() && IsRegularFile(user) ? user : "/etc/pulse/client.conf";
  }
  if (NamesServer(file)) return true;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(file + ".d", error)) {
    if (entry.path().extension() == ".conf" && NamesServer(entry.path().string())) return true;
  }
  return false;
}

// libpulse, asked for the default server, works out its runtime folder, and without
// XDG_RUNTIME_DIR makes one under TMPDIR with a link to it in ~/.config/pulse. A
// server found where it would look is named instead (PULSE_SERVER, which also keeps it
// from starting a server itself); with none, the name of one that is never there.
void NoFilesForPulse() {
  if (std::getenv("PULSE_SERVER") != nullptr || ConfigurationNamesServer()) return;
  const std::string runtime = Variable("XDG_RUNTIME_DIR");
  // The user's own server, then the system's.
  const std::string own = runtime.empty() ? std::string() : runtime + "/pulse/native";
  for (const std::string& socket : {own, std::string("/var/run/pulse/native")}) {
    if (!socket.empty() && IsSocket(socket, socket == own)) {
      setenv("PULSE_SERVER", ("unix:" + socket).c_str(), 1);
      return;
    }
  }
  setenv("PULSE_SERVER", "unix:/dev/null", 1);  // never a socket
}

}  // namespace

void SteerLibraries() {
  NoBusLaunch();
  NoFilesForPulse();
}

}  // namespace platform::sdl

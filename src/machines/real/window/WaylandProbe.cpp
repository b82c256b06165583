#include "machines/real/window/WaylandProbe.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace platform::window {
namespace {

// The library's objects, seen only through pointers.
struct Proxy;
struct Interface;

// wl_registry_listener.
struct RegistryListener {
  void (*global)(void* data, Proxy* registry, std::uint32_t name, const char* interface, std::uint32_t version);
  void (*globalRemove)(void* data, Proxy* registry, std::uint32_t name);
};

// wl_display's request that makes the registry.
constexpr std::uint32_t GetRegistry = 1;

struct Globals {
  bool compositor = false;
  bool seat = false;
};

void OnGlobal(void* data, Proxy*, std::uint32_t, const char* interface, std::uint32_t) {
  auto* globals = static_cast<Globals*>(data);
  if (std::strcmp(interface, "wl_compositor") == 0) globals->compositor = true;
  if (std::strcmp(interface, "wl_seat") == 0) globals->seat = true;
}

void OnGlobalRemove(void*, Proxy*, std::uint32_t) {}

const RegistryListener Listener{OnGlobal, OnGlobalRemove};

// Whether there is a socket where the library would connect. Without it the library
// only says on standard error that it found none (XDG_RUNTIME_DIR unset, under su or
// sudo), so it is not asked.
bool SocketThere() {
  const char* handed = std::getenv("WAYLAND_SOCKET");
  if (handed != nullptr && *handed != '\0') return true;
  const char* named = std::getenv("WAYLAND_DISPLAY");
  std::string path = named != nullptr && *named != '\0' ? named : "wayland-0";
  if (path.front() != '/') {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || *runtime != '/') return false;
    path = std::string(runtime) + "/" + path;
  }
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISSOCK(status.st_mode);
}

}  // namespace

WaylandCompositor ProbeWayland() {
  if (!SocketThere()) return WaylandCompositor::Absent;
  // Looked up at run time, as SDL does: without the library SDL has no Wayland either.
  void* library = dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return WaylandCompositor::Absent;
  using Connect = Proxy* (*)(const char*);
  using Disconnect = void (*)(Proxy*);
  using Roundtrip = int (*)(Proxy*);
  using MarshalConstructor = Proxy* (*)(Proxy*, std::uint32_t, const Interface*, ...);
  using AddListener = int (*)(Proxy*, void (**)(void), void*);
  using Destroy = void (*)(Proxy*);
  auto connect = reinterpret_cast<Connect>(dlsym(library, "wl_display_connect"));
  auto disconnect = reinterpret_cast<Disconnect>(dlsym(library, "wl_display_disconnect"));
  auto roundtrip = reinterpret_cast<Roundtrip>(dlsym(library, "wl_display_roundtrip"));
  auto marshal = reinterpret_cast<MarshalConstructor>(dlsym(library, "wl_proxy_marshal_constructor"));
  auto addListener = reinterpret_cast<AddListener>(dlsym(library, "wl_proxy_add_listener"));
  auto destroy = reinterpret_cast<Destroy>(dlsym(library, "wl_proxy_destroy"));
  auto registryInterface = static_cast<const Interface*>(dlsym(library, "wl_registry_interface"));
  WaylandCompositor result = WaylandCompositor::Absent;
  if (connect != nullptr && disconnect != nullptr && roundtrip != nullptr && marshal != nullptr &&
      addListener != nullptr && destroy != nullptr && registryInterface != nullptr) {
    if (Proxy* display = connect(nullptr)) {
      result = WaylandCompositor::Unusable;
      Globals globals;
      // The registry's new id is the one argument, filled in by the library.
      Proxy* registry = marshal(display, GetRegistry, registryInterface, nullptr);
      if (registry != nullptr) {
        addListener(registry, reinterpret_cast<void (**)(void)>(const_cast<RegistryListener*>(&Listener)),
                    &globals);
        if (roundtrip(display) >= 0 && globals.compositor && globals.seat) result = WaylandCompositor::Usable;
        destroy(registry);
      }
      disconnect(display);
    }
  }
  // The library stays loaded: SDL loads the same one, and unloading a library that
  // registered its own handlers is not worth the risk.
  return result;
}

}  // namespace platform::window

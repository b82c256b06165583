#include "machines/real/sdl/Sdl.h"

#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>

#include "machines/real/sdl/LibraryEnvironment.h"

namespace platform::sdl {
namespace {

// The speaker starts its subsystem on a thread of its own.
std::atomic<std::uint32_t> started{0};
std::atomic<bool> prepared{false};
std::atomic<bool> abandoned{false};

void DiscardLog(void*, int, SDL_LogPriority, const char*) {}

// The shape of ALSA's error handler (snd_lib_error_handler_t).
void DiscardAlsaError(const char*, int, const char*, int, const char*, ...) {}

// Hints and the log, set once before SDL's first subsystem starts.
void Prepare() {
  if (prepared) return;
  prepared = true;
  SteerLibraries();
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_APP_NAME, "radarscope");
  SDL_LogSetOutputFunction(DiscardLog, nullptr);
  SDL_LogSetAllPriority(SDL_LOG_PRIORITY_CRITICAL);
}

// With no sound card ALSA reports every failed probe on stderr through its error
// handler. The library is looked up at run time so the program does not depend on
// it; SDL loads the same instance later, so the handler set here is the one it uses.
void SilenceAlsa() {
  static bool done = false;
  if (done) return;
  done = true;
  void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
  if (alsa == nullptr) return;  // no ALSA here: nothing to silence
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
  if (set != nullptr) set(DiscardAlsaError);
  // The handle stays open: ALSA must keep the handler for the rest of the run.
}

}  // namespace

QuietStderr::QuietStderr() {
  std::fflush(stderr);
  saved_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  if (saved_ < 0) return;
  const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null < 0) {
    close(saved_);
    saved_ = -1;
    return;
  }
  dup2(null, STDERR_FILENO);
  close(null);
}

QuietStderr::~QuietStderr() {
  if (saved_ < 0) return;
  std::fflush(stderr);
  dup2(saved_, STDERR_FILENO);
  close(saved_);
}

bool Start(std::uint32_t subsystem) {
  if ((started & subsystem) == subsystem) return true;
  Prepare();
  if ((subsystem & SDL_INIT_AUDIO) != 0) SilenceAlsa();
  QuietStderr quiet;
  if (SDL_InitSubSystem(subsystem) != 0) return false;
  started |= subsystem;
  return true;
}

void Stop(std::uint32_t subsystem) {
  const std::uint32_t running = started & subsystem;
  if (running == 0) return;
  QuietStderr quiet;
  SDL_QuitSubSystem(running);
  started &= ~running;
}

void Abandon() { abandoned = true; }

void Stop() {
  if (!prepared || abandoned) return;
  QuietStderr quiet;
  if (started != 0) SDL_QuitSubSystem(started);
  started = 0;
  SDL_Quit();
}

}  // namespace platform::sdl

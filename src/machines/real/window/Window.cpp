#include "machines/real/window/Window.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "core/input/KeyPress.h"
#include "core/raster/Framebuffer.h"
#include "machines/real/sdl/Sdl.h"
#include "machines/real/window/ConnectionFd.h"
#include "machines/real/window/SdlWindow.h"
#include "machines/real/window/ShmHandOver.h"
#include "machines/real/window/VideoDriver.h"

namespace platform::window {
namespace {

using input::KeyAction;

// How long the window's start is waited for before the run goes on without it (the
// window then shows up when the server answers).
constexpr auto StartWait = std::chrono::milliseconds(200);
// A server that has not come back from a call for this long is lost.
constexpr std::int64_t LostAfterMs = 5000;
// While the window's thread is in a call, the program looks at it this often.
constexpr int BusyLookMs = 250;
// While the server has not said it took the last frame, and no other frame follows it,
// the program looks for its word this often.
constexpr int ReplyLookMs = 100;
// At the end, how long the window's thread is given to close the window.
constexpr auto CloseWait = std::chrono::milliseconds(50);

WindowWishes& Asked() {
  static WindowWishes wishes;
  return wishes;
}

std::int64_t SteadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Copies the pixels of `spans` from one 640 × 480 frame to another.
void CopySpans(const raster::RowSpans& spans, const std::uint8_t* from, std::uint8_t* to) {
  if (spans.Empty()) return;
  for (int y = spans.Box().y0; y <= spans.Box().y1; ++y) {
    if (spans.Left(y) > spans.Right(y)) continue;
    const std::size_t at = static_cast<std::size_t>(y) * raster::Width + static_cast<std::size_t>(spans.Left(y));
    std::memcpy(to + at, from + at, static_cast<std::size_t>(spans.Right(y) - spans.Left(y) + 1));
  }
}

// Wakes a poll that waits on it; read back to zero by Drain.
struct Signal {
  int fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  Signal() = default;
  Signal(const Signal&) = delete;
  Signal& operator=(const Signal&) = delete;
  ~Signal() {
    if (fd >= 0) close(fd);
  }
  void Raise() const {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(fd, &one, sizeof one);
  }
  void Drain() const {
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t got = ::read(fd, &count, sizeof count);
  }
};

// What the program's thread and the window's own share. Every call into SDL's video
// and the window system is made on the window's thread, so that a server that stops
// answering holds only that thread: the program's goes on, handing over frames that
// wait here (merged, the latest pixels of every changed span; the window draws them
// from here) and taking the keys. Where the X server can take the picture from shared
// memory, the program's thread hands it over itself, on a connection of its own that
// never waits for the server (ShmHandOver), and the window's thread only asks it for
// repaints.
struct Shared {
  std::mutex mutex;
  std::condition_variable changed;
  // Under the mutex:
  std::vector<std::uint8_t> frame = std::vector<std::uint8_t>(raster::Width * raster::Height);
  raster::RowSpans spans;      // of `frame`, not yet drawn
  std::vector<KeyAction> keys;  // got, not yet taken
  std::string announcement;
  bool announced = false;
  std::unique_ptr<ShmHandOver> handOver;  // for the program's thread to take
  struct Repaint {
    bool wanted = false;
    int width = 0, height = 0;  // the window's, in pixels
  } repaint;
  bool closing = false;  // the program is done with the window
  bool closed = false;   // the window's thread has closed it
  enum class Start { Pending, Video, Failed } start = Start::Pending;

  // Set by the window's thread, read by the program's:
  std::atomic<std::int64_t> busySinceMs{0};  // when it went into a call that has not come back; 0: none
  std::atomic<bool> lost{false};
  std::atomic<int> framesPerSecond{DefaultFramesPerSecond};

  Signal toWindow;   // frames, an announcement, the close
  Signal toProgram;  // keys, the lost display
};

// The window's thread, if one runs: an X library giving up (the server went away)
// calls exit() there.
std::atomic<std::thread::id> windowThread{};
std::shared_ptr<Shared> running;  // the window's, kept for that exit

// The window system's connection failed on the window's thread: the window is lost,
// and the program's thread ends the run as for any lost display.
void OnLostConnection() {
  if (windowThread.load() != std::this_thread::get_id() || !running) return;
  running->lost = true;
  running->toProgram.Raise();
}

// Registered once, after the terminal's handler: runs before it, but after the exit
// handlers registered later, so the X library's connection is held first
// (HoldOnLostConnection). On the window's thread the thread stops here.
void OnLibraryExit() {
  if (windowThread.load() != std::this_thread::get_id() || !running) return;
  OnLostConnection();
  for (;;) pause();
}

// The window's thread: starts SDL video and makes the window, then draws what is
// handed over and pumps the events until the program closes it.
void RunWindow(const std::shared_ptr<Shared>& shared, const WindowWishes& wishes) {
  windowThread = std::this_thread::get_id();
  // A start that fails after the program has gone on without waiting for it is a
  // lost window.
  auto report = [&shared](Shared::Start start) {
    std::lock_guard lock(shared->mutex);
    shared->start = start;
    shared->changed.notify_all();
    if (start == Shared::Start::Failed) {
      shared->lost = true;
      shared->toProgram.Raise();
    }
  };
  shared->busySinceMs = SteadyMs();
  bool started = false;
  {
    sdl::QuietStderr quiet;
    started = sdl::Start(SDL_INIT_VIDEO);
  }
  if (!started) {
    report(Shared::Start::Failed);
    return;
  }
  std::unique_ptr<SdlWindow> window;
  {
    sdl::QuietStderr quiet;
    // The picture handed to the X server from the program's thread, where it can be.
    DrawnElsewhere elsewhere{
        [&shared](SDL_Window* made) {
          const unsigned long id = X11Window(made);
          auto handOver = id != 0 ? ShmHandOver::Open(static_cast<std::uint32_t>(id)) : nullptr;
          if (!handOver) return false;
          std::lock_guard lock(shared->mutex);
          shared->handOver = std::move(handOver);
          shared->spans.Clear();
          return true;
        },
        [&shared](int width, int height) {
          {
            std::lock_guard lock(shared->mutex);
            shared->repaint = {true, width, height};
          }
          shared->toProgram.Raise();
        }};
    // From here on it holds SDL video.
    window = std::make_unique<SdlWindow>(SharedPicture{shared->frame.data(), &shared->spans, &shared->mutex},
                                         std::move(elsewhere));
    if (InvisibleDriver(SDL_GetCurrentVideoDriver())) {
      report(Shared::Start::Failed);
      return;
    }
    HoldOnLostConnection(OnLostConnection);
    report(Shared::Start::Video);
    if (!window->Create(wishes)) {
      shared->lost = true;
      shared->toProgram.Raise();
      return;
    }
  }
  // Again, over whatever the window's making may have put in its place.
  HoldOnLostConnection(OnLostConnection);
  shared->framesPerSecond = window->FramesPerSecond();
  bool fdQuiet = false;
  for (;;) {
    std::string announcement;
    bool announced = false;
    bool pending = false;
    {
      std::lock_guard lock(shared->mutex);
      if (shared->closing) break;
      pending = !shared->spans.Empty();
      announced = std::exchange(shared->announced, false);
      announcement = std::move(shared->announcement);
    }
    shared->busySinceMs = SteadyMs();
    if (announced) window->Announce(announcement);
    if (pending) window->Show();
    std::vector<KeyAction> got = window->Pump(fdQuiet);
    shared->framesPerSecond = window->FramesPerSecond();
    shared->busySinceMs = 0;
    if (window->Lost()) {
      shared->lost = true;
      shared->toProgram.Raise();
      break;
    }
    if (!got.empty()) {
      {
        std::lock_guard lock(shared->mutex);
        shared->keys.insert(shared->keys.end(), got.begin(), got.end());
      }
      shared->toProgram.Raise();
    }
    // Sleeps until a frame or the close is handed over, the window system has events,
    // or the window must be pumped again.
    pollfd watched[2] = {{shared->toWindow.fd, POLLIN, 0}, {window->Fd(), POLLIN, 0}};
    const bool connection = window->Fd() >= 0;
    const bool woken = ::poll(watched, connection ? 2 : 1, window->MaxSleepMs()) > 0;
    fdQuiet = woken && connection && watched[1].revents == 0;
    if (watched[0].revents != 0) shared->toWindow.Drain();
  }
  shared->busySinceMs = SteadyMs();
  window.reset();
  shared->busySinceMs = 0;
  std::lock_guard lock(shared->mutex);
  shared->closed = true;
  shared->changed.notify_all();
}

// The window as the program's thread sees it: frames and announcements handed over,
// keys taken, without ever waiting for the window system.
class WindowHandle final : public Display, private EventSource {
 public:
  explicit WindowHandle(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}

  ~WindowHandle() override {
    std::unique_lock lock(shared_->mutex);
    shared_->closing = true;
    shared_->toWindow.Raise();
    // A thread that does not come back in time is left where it is, with SDL as it is:
    // the process is ending, and the server cleans up after it.
    if (!shared_->changed.wait_for(lock, CloseWait, [this] { return shared_->closed; })) sdl::Abandon();
  }

  void Show(const std::uint8_t* frame, const raster::RowSpans& changed, const raster::TextLog&) override {
    frame_ = frame;
    if (!handOver_) {
      {
        std::lock_guard lock(shared_->mutex);
        TakeWindowsWord();
        if (!handOver_) {
          CopySpans(changed, frame, shared_->frame.data());
          shared_->spans.Add(changed);
        }
      }
      if (!handOver_) {
        shared_->toWindow.Raise();
        return;
      }
    }
    pending_.Add(changed);
    HandOver();
  }

  // A stop (Ctrl+Z) does not count as the server's time: a call the window's thread
  // was in, or a frame the server had not taken, when the process stopped is timed from
  // the resumption on.
  void Resume() override {
    std::int64_t since = shared_->busySinceMs;
    if (since != 0) shared_->busySinceMs.compare_exchange_strong(since, SteadyMs());
    if (handOver_) handOver_->Rewait(SteadyMs());
  }

  int FramesPerSecond() const override { return shared_->framesPerSecond; }
  bool FramesOnTheClock() const override { return true; }
  EventSource* Events() override { return this; }

  void Announce(std::string_view text) override {
    {
      std::lock_guard lock(shared_->mutex);
      shared_->announcement = text;
      shared_->announced = true;
    }
    shared_->toWindow.Raise();
  }

 private:
  std::vector<KeyAction> Pump(bool fdQuiet) override {
    std::vector<KeyAction> keys;
    // The window's thread raises the signal after every key and repaint it leaves here.
    if (!fdQuiet) {
      shared_->toProgram.Drain();
      std::lock_guard lock(shared_->mutex);
      keys = std::exchange(shared_->keys, {});
      TakeWindowsWord();
    }
    if (handOver_) HandOver();
    return keys;
  }

  int MaxSleepMs() const override {
    int most = shared_->busySinceMs != 0 ? BusyLookMs : -1;
    if (handOver_) {
      // Spans the server was not ready for are handed over as soon as it is, looked
      // for at the frame rate; a frame it has not yet said it took is looked for now
      // and then, so that a server that stopped answering is found out.
      int look = -1;
      if (whole_ || !pending_.Empty()) look = std::max(1, 1000 / std::max(1, FramesPerSecond()));
      else if (handOver_->WaitingSinceMs() != 0) look = ReplyLookMs;
      if (look >= 0) most = most < 0 ? look : std::min(most, look);
    }
    return most;
  }
  int Fd() const override { return shared_->toProgram.fd; }

  bool Lost() const override {
    if (shared_->lost || (handOver_ && handOver_->Broken())) return true;
    // Asked at every look: the clock is read only while something waits for the server.
    const std::int64_t since = shared_->busySinceMs;
    const std::int64_t waiting = handOver_ ? handOver_->WaitingSinceMs() : 0;
    if (since == 0 && waiting == 0) return false;
    const std::int64_t now = SteadyMs();
    return (since != 0 && now - since >= LostAfterMs) || (waiting != 0 && now - waiting >= LostAfterMs);
  }

  // Takes what the window's thread left: the hand-over, once it can be had, and a
  // repaint it asks for. Under the lock.
  void TakeWindowsWord() {
    if (shared_->handOver) handOver_ = std::move(shared_->handOver);
    if (shared_->repaint.wanted) {
      width_ = shared_->repaint.width;
      height_ = shared_->repaint.height;
      whole_ = true;
      shared_->repaint = {};
    }
  }

  // Hands the pending spans (or the whole window) to the server, if it has taken the
  // frame before; with none pending, looks for its word on that frame.
  void HandOver() {
    const bool due = frame_ != nullptr && width_ > 0 && height_ > 0 && (whole_ || !pending_.Empty());
    if (!due && handOver_->WaitingSinceMs() == 0) return;
    if (!handOver_->Taken() || !due) return;
    handOver_->Hand(frame_, pending_, width_, height_, whole_, SteadyMs());
    pending_.Clear();
    whole_ = false;
  }

  std::shared_ptr<Shared> shared_;
  const std::uint8_t* frame_ = nullptr;  // the frame last shown, kept by the presenter
  // With the hand-over, on the program's thread alone:
  std::unique_ptr<ShmHandOver> handOver_;
  raster::RowSpans pending_;  // of frame_, not yet handed over
  bool whole_ = false;        // the whole window is to be handed over
  int width_ = 0, height_ = 0;
};

}  // namespace

void Configure(int scale, bool fullscreen, unsigned long windowId) {
  Asked() = {scale, fullscreen, windowId};
}

std::unique_ptr<Display> Open(bool /*named*/) {
  if (!DisplayNamed()) return nullptr;
  {
    sdl::QuietStderr quiet;
    if (!AvoidUnusableWayland()) return nullptr;
  }
  // A Wayland compositor takes a window's icon from the menu entry its app id names
  // (the protocol has no way to hand it the pixels), so the app id is the entry's name.
  // On X11 the window's class stays "radarscope", the entry's StartupWMClass.
  setenv("SDL_VIDEO_WAYLAND_WMCLASS", "invalid.radarscope.radarscope", 0);
  auto shared = std::make_shared<Shared>();
  if (shared->toWindow.fd < 0 || shared->toProgram.fd < 0) return nullptr;
  static const bool registered = std::atexit(OnLibraryExit) == 0;
  static_cast<void>(registered);
  running = shared;
  try {
    std::thread([shared, wishes = Asked()] { RunWindow(shared, wishes); }).detach();
  } catch (const std::system_error&) {
    return nullptr;
  }
  // Where SDL video cannot start here (no server at the address, a driver no one
  // sees), the next display is tried. A server that has not answered by the time
  // waited is taken as there: the window shows up when it answers, and is lost when it
  // does not within some seconds.
  std::unique_lock lock(shared->mutex);
  shared->changed.wait_for(lock, StartWait, [&shared] { return shared->start != Shared::Start::Pending; });
  if (shared->start == Shared::Start::Failed) return nullptr;
  return std::make_unique<WindowHandle>(shared);
}

}  // namespace platform::window

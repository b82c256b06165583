// The floor: the least a window can cost while a beam sweeps in it, the reference every
// code-1 CPU figure is read against. A bare SDL program, none of radarscope's code: an 8°
// wedge turns at 60 frames a second (a turn in 45 frames, near the beam's 722 ms) in a
// 1280 × 960 window. The wedges' row spans are worked out before it starts; each frame
// wipes the old wedge and draws the new one into a 640 × 480 picture of palette indices,
// scales just those rows' spans 2× into the window's surface, hands the system those
// rectangles and sleeps to the next frame's absolute time.
//
//   bench_floor SECONDS [handed]
//
// With `handed`, the window is made, drawn into and pumped on a thread of its own, as
// radarscope's is: the main thread keeps the frame clock, draws the wedge into the
// picture and hands the frame over (under a lock, woken by an eventfd), and the window's
// thread scales what changed and hands it to the system.
//
// Prints the CPU seconds per wall second over SECONDS, after a second to settle. Run it
// with DISPLAY set.

#include <SDL.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <condition_variable>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

namespace {

constexpr int Width = 640, Height = 480, Scale = 2;
constexpr int CentreX = 300, CentreY = 240, Radius = 179;
constexpr int WedgeDegrees = 8, Wedges = 360 / WedgeDegrees;
constexpr long FrameNs = 1'000'000'000L / 60;
// The most window rows handed to the system as one rectangle, as radarscope does.
constexpr int BandRows = 32;

struct Span {
  int y, x0, x1;
};

// The row spans of the wedge from `from` degrees (counterclockwise from east) over
// WedgeDegrees: one span a row, a wedge this thin being convex.
std::vector<Span> Wedge(int from) {
  std::vector<Span> spans;
  const double pi = std::acos(-1.0);
  const double a0 = from * pi / 180, a1 = (from + WedgeDegrees) * pi / 180;
  for (int y = CentreY - Radius; y <= CentreY + Radius; ++y) {
    int x0 = Width, x1 = -1;
    for (int x = CentreX - Radius; x <= CentreX + Radius; ++x) {
      const double dx = x - CentreX, dy = CentreY - y;
      if (dx * dx + dy * dy > Radius * Radius) continue;
      double a = std::atan2(dy, dx);
      if (a < 0) a += 2 * pi;
      if ((a >= a0 && a <= a1) || (x == CentreX && y == CentreY)) {
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
      }
    }
    if (x0 <= x1) spans.push_back({y, x0, x1});
  }
  return spans;
}

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double Seconds(const timespec& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9; }

// The window and the picture, and the two halves of a frame.
struct Floor {
  SDL_Window* window = nullptr;
  SDL_Surface* surface = nullptr;
  std::array<Uint32, 2> colours{};
  std::array<std::vector<Span>, Wedges> wedges;
  std::vector<std::uint8_t> picture = std::vector<std::uint8_t>(Width * Height, 0);
  std::array<int, Height> left{}, right{};
  int top = Height, bottom = -1;
  std::vector<SDL_Rect> updates;

  Floor() {
    for (int k = 0; k < Wedges; ++k) wedges[static_cast<std::size_t>(k)] = Wedge(360 - (k + 1) * WedgeDegrees);
    left.fill(Width);
    right.fill(-1);
  }

  bool Open() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
      std::fprintf(stderr, "bench_floor: %s\n", SDL_GetError());
      return false;
    }
    window = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, Width * Scale,
                              Height * Scale, 0);
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    surface = window ? SDL_GetWindowSurface(window) : nullptr;
    if (surface == nullptr || surface->format->BytesPerPixel != 4) {
      std::fprintf(stderr, "bench_floor: no 32-bit window surface\n");
      return false;
    }
    colours = {SDL_MapRGB(surface->format, 0, 0, 0), SDL_MapRGB(surface->format, 0x55, 0x55, 0xFF)};
    SDL_FillRect(surface, nullptr, colours[0]);
    SDL_UpdateWindowSurface(window);
    return true;
  }

  void Close() {
    SDL_DestroyWindow(window);
    SDL_Quit();
  }

  // False when the window was closed.
  static bool Pump() {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
      if (event.type == SDL_QUIT) return false;
    }
    return true;
  }

  // Wipes the last frame's wedge and draws this one's into the picture, marking the
  // rows' spans.
  void DrawWedge(long frame) {
    const std::vector<Span>& old = wedges[static_cast<std::size_t>((frame + Wedges - 1) % Wedges)];
    const std::vector<Span>& wedge = wedges[static_cast<std::size_t>(frame % Wedges)];
    auto mark = [&](const Span& s) {
      left[static_cast<std::size_t>(s.y)] = std::min(left[static_cast<std::size_t>(s.y)], s.x0);
      right[static_cast<std::size_t>(s.y)] = std::max(right[static_cast<std::size_t>(s.y)], s.x1);
      top = std::min(top, s.y);
      bottom = std::max(bottom, s.y);
    };
    if (frame > 0) {
      for (const Span& s : old) {
        std::fill(&picture[static_cast<std::size_t>(s.y * Width + s.x0)], &picture[static_cast<std::size_t>(s.y * Width + s.x1)] + 1, 0);
        mark(s);
      }
    }
    for (const Span& s : wedge) {
      std::fill(&picture[static_cast<std::size_t>(s.y * Width + s.x0)], &picture[static_cast<std::size_t>(s.y * Width + s.x1)] + 1, 1);
      mark(s);
    }
  }

  // The marked rows' spans, 2× into the surface, as bands in `updates`; the marks
  // cleared.
  void ScaleChanged() {
    updates.clear();
    SDL_Rect band{0, 0, 0, 0};
    for (int y = top; y <= bottom; ++y) {
      const auto row = static_cast<std::size_t>(y);
      if ((y - top) % (BandRows / Scale) == 0 && band.w > 0) {
        updates.push_back(band);
        band = {0, 0, 0, 0};
      }
      if (left[row] > right[row]) continue;
      const int x0 = left[row] * Scale, x1 = (right[row] + 1) * Scale;
      auto* out = reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) + y * Scale * surface->pitch);
      const std::uint8_t* in = &picture[row * Width];
      for (int x = x0; x < x1; ++x) out[x] = colours[in[x / Scale]];
      std::copy(out + x0, out + x1, reinterpret_cast<Uint32*>(reinterpret_cast<Uint8*>(out) + surface->pitch) + x0);
      if (band.w == 0) {
        band = {x0, y * Scale, x1 - x0, Scale};
      } else {
        const int bandRight = std::max(band.x + band.w, x1);
        band.x = std::min(band.x, x0);
        band.w = bandRight - band.x;
        band.h = (y + 1) * Scale - band.y;
      }
      left[row] = Width;
      right[row] = -1;
    }
    if (band.w > 0) updates.push_back(band);
    top = Height;
    bottom = -1;
  }

  void Hand() { SDL_UpdateWindowSurfaceRects(window, updates.data(), static_cast<int>(updates.size())); }
};

// Keeps the frame clock: runs `frame` for each frame, k / 60 s after the first, until it
// returns false or SECONDS have been measured (after a second to settle), then prints the
// CPU figure.
template <typename Frame>
void RunFrames(double seconds, Frame frame) {
  timespec next{}, now{};
  clock_gettime(CLOCK_MONOTONIC, &next);
  const double start = Seconds(next);
  double measuredFrom = -1, cpuFrom = 0;
  for (long k = 0; frame(k); ++k) {
    clock_gettime(CLOCK_MONOTONIC, &now);
    if (measuredFrom < 0 && Seconds(now) - start >= 1) {
      measuredFrom = Seconds(now);
      cpuFrom = CpuSeconds();
    }
    if (measuredFrom >= 0 && Seconds(now) - measuredFrom >= seconds) {
      std::fprintf(stderr, "CPU seconds per wall second of the floor: %.4f\n",
                   (CpuSeconds() - cpuFrom) / (Seconds(now) - measuredFrom));
      return;
    }
    next.tv_nsec += FrameNs;
    if (next.tv_nsec >= 1'000'000'000L) {
      next.tv_nsec -= 1'000'000'000L;
      ++next.tv_sec;
    }
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr) != 0) {
    }
  }
}

// The window on a thread of its own: the frames handed over to it.
int RunHanded(double seconds) {
  Floor floor;
  std::mutex lock;
  const int wake = eventfd(0, EFD_CLOEXEC);
  bool opened = false, done = false;
  std::mutex startLock;
  std::condition_variable started;
  bool ready = false;
  std::thread windowThread([&] {
    const bool ok = floor.Open();
    {
      std::lock_guard hold(startLock);
      opened = ok;
      ready = true;
    }
    started.notify_all();
    if (!ok) return;
    for (;;) {
      std::uint64_t count = 0;
      if (read(wake, &count, sizeof count) != static_cast<ssize_t>(sizeof count)) break;
      {
        std::lock_guard hold(lock);
        if (done) break;
        floor.ScaleChanged();
      }
      floor.Hand();
      Floor::Pump();
    }
    floor.Close();
  });
  {
    std::unique_lock hold(startLock);
    started.wait(hold, [&] { return ready; });
  }
  if (opened) {
    RunFrames(seconds, [&](long k) {
      {
        std::lock_guard hold(lock);
        floor.DrawWedge(k);
      }
      const std::uint64_t one = 1;
      return write(wake, &one, sizeof one) == static_cast<ssize_t>(sizeof one);
    });
  }
  {
    std::lock_guard hold(lock);
    done = true;
  }
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = write(wake, &one, sizeof one);
  windowThread.join();
  close(wake);
  return opened ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 10;
  if (argc > 2 && std::string_view(argv[2]) == "handed") return RunHanded(seconds);
  Floor floor;
  if (!floor.Open()) return 1;
  RunFrames(seconds, [&floor](long k) {
    if (!Floor::Pump()) return false;
    floor.DrawWedge(k);
    floor.ScaleChanged();
    floor.Hand();
    return true;
  });
  floor.Close();
}

// Pictures for the end-to-end tests.
//
//   frame_tool render DATE TIME CODE OUT.ppm
//       Runs the program on the simulated machine with its clock standing still at
//       DATE TIME (YYYY-MM-DD HH:MM:SS) and CODE typed at the prompt, until the
//       Christmas Eve track is over (or 40 revolutions), and writes the framebuffer.
//   frame_tool first-step DATE TIME CODE OUT.ppm
//       The same, but stops in the pause after the sweep's first step (the beam drawn
//       at 360 degrees and wiped), and writes the framebuffer as it is then.
//   frame_tool compare SHOT.ppm FRAME.ppm
//       Compares a screenshot of the window (the picture scaled by a whole factor,
//       centred) with a framebuffer, outside the beam's disc. Exit 0 when equal.
//   frame_tool scope SHOT.ppm
//       Counts the light-blue, white and light-red pixels of the picture inside the
//       beam's disc in a screenshot of the window: "blue N white N red N".
//   frame_tool shrink FRAME.ppm WIDTH HEIGHT OUT.ppm
//       Shrinks a framebuffer to WIDTH × HEIGHT (at most 640 × 480) as the displays
//       below 1:1 do, each shown pixel the strongest colour of those it stands for.
//   frame_tool tones CODE
//       Runs the program on the simulated machine with CODE typed at the prompt until
//       the radar screen, and writes its speaker calls, a line each: "MS HERTZ", the
//       virtual time in milliseconds since the code was typed, HERTZ 0 for off.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "core/raster/Framebuffer.h"
#include "core/raster/Rgb.h"
#include "core/raster/Shrink.h"
#include "machines/sim/SimMachine.h"
#include "present/Presenter.h"
#include "program/Program.h"
#include "program/RunState.h"

namespace {

struct Image {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
};

bool ReadPpm(const std::string& path, Image& image) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maxValue = 0;
  in >> magic >> image.width >> image.height >> maxValue;
  in.get();
  if (magic != "P6" || maxValue != 255) return false;
  image.rgb.resize(static_cast<std::size_t>(image.width) * image.height * 3);
  in.read(reinterpret_cast<char*>(image.rgb.data()), static_cast<std::streamsize>(image.rgb.size()));
  return static_cast<bool>(in);
}

enum class Until { TrackOver, FirstStep };

int Render(const std::string& date, const std::string& time, const std::string& code, const std::string& out,
           Until until) {
  platform::LocalTime start{};
  std::sscanf(date.c_str(), "%d-%d-%d", &start.year, &start.month, &start.day);
  std::sscanf(time.c_str(), "%d:%d:%d", &start.hour, &start.minute, &start.second);
  platform::sim::SimMachine& m = platform::sim::Install(start);
  m.FreezeClock();
  m.Type(0, code + "\r");
  int revolutions = 0;
  auto stop = [&](std::uint64_t) {
    if (SweepAngle == 0 && platform::presenter::Framebuffer().At(300, 60) == 9) ++revolutions;
    if (revolutions >= 40 || (TrackStopped && TrackSpeed > 205)) throw platform::sim::Ended{0};
  };
  if (until == Until::FirstStep) {
    m.OnPause([](std::uint64_t) {
      if (SweepAngle == 360 && platform::presenter::Active()) throw platform::sim::Ended{0};
    });
  } else {
    m.OnPause(stop);
    m.OnPoll(stop);
  }
  platform::sim::Run(RunProgram);
  const platform::raster::Framebuffer& fb = platform::presenter::Framebuffer();
  std::ofstream file(out, std::ios::binary);
  file << "P6\n" << platform::raster::Width << " " << platform::raster::Height << "\n255\n";
  for (int y = 0; y < platform::raster::Height; ++y)
    for (int x = 0; x < platform::raster::Width; ++x) {
      const platform::raster::Rgb c = platform::raster::RgbOf(fb.At(x, y));
      file.put(static_cast<char>(c.r)).put(static_cast<char>(c.g)).put(static_cast<char>(c.b));
    }
  return file ? 0 : 2;
}

// Where the picture lies in a screenshot of the window: scaled by a whole factor,
// centred. RGB of the picture's pixel (x, y), read at the middle of its square.
struct Picture {
  const Image& shot;
  int scale, left, top;
  explicit Picture(const Image& image)
      : shot(image),
        scale(std::max(1, std::min(image.width / 640, image.height / 480))),
        left((image.width - 640 * scale) / 2),
        top((image.height - 480 * scale) / 2) {}
  std::uint32_t At(int x, int y) const {
    const std::size_t i =
        ((static_cast<std::size_t>(top + y * scale + scale / 2)) * shot.width + left + x * scale + scale / 2) * 3;
    return (std::uint32_t{shot.rgb[i]} << 16) | (std::uint32_t{shot.rgb[i + 1]} << 8) | shot.rgb[i + 2];
  }
};

// Inside the scope's ring (radius 180), ring included, or inside the beam's disc.
bool InDisc(int x, int y, double radius = 180.5) { return std::hypot(x - 300, y - 240) < radius; }

int Compare(const std::string& shotPath, const std::string& framePath) {
  Image shot, frame;
  if (!ReadPpm(shotPath, shot) || !ReadPpm(framePath, frame) || frame.width != 640 || frame.height != 480) {
    std::cerr << "cannot read the pictures\n";
    return 2;
  }
  const Picture picture(shot);
  int differ = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      if (InDisc(x, y)) continue;
      const std::size_t i = (static_cast<std::size_t>(y) * 640 + x) * 3;
      const std::uint32_t want = (std::uint32_t{frame.rgb[i]} << 16) | (std::uint32_t{frame.rgb[i + 1]} << 8) |
                                 frame.rgb[i + 2];
      if (picture.At(x, y) != want) {
        if (differ < 10) std::cerr << "differs at " << x << "," << y << "\n";
        ++differ;
      }
    }
  std::cout << "scale " << picture.scale << ", " << differ << " pixels differ outside the disc\n";
  return differ == 0 ? 0 : 1;
}

int Scope(const std::string& shotPath) {
  Image shot;
  if (!ReadPpm(shotPath, shot) || shot.width < 640 || shot.height < 480) {
    std::cerr << "cannot read the picture\n";
    return 2;
  }
  const Picture picture(shot);
  int blue = 0, white = 0, red = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      if (!InDisc(x, y, 179.5)) continue;
      const std::uint32_t c = picture.At(x, y);
      blue += c == platform::raster::Palette[9];
      white += c == platform::raster::Palette[15];
      red += c == platform::raster::Palette[12];
    }
  std::cout << "blue " << blue << " white " << white << " red " << red << "\n";
  return 0;
}

int Shrink(const std::string& framePath, int width, int height, const std::string& out) {
  Image frame;
  if (!ReadPpm(framePath, frame) || frame.width != 640 || frame.height != 480 || width < 1 || height < 1 ||
      width > 640 || height > 480) {
    std::cerr << "cannot read the framebuffer, or no size to shrink it to\n";
    return 2;
  }
  std::vector<std::uint8_t> indices(frame.rgb.size() / 3);
  for (std::size_t i = 0; i < indices.size(); ++i) {
    const std::uint32_t rgb = (std::uint32_t{frame.rgb[3 * i]} << 16) | (std::uint32_t{frame.rgb[3 * i + 1]} << 8) |
                              frame.rgb[3 * i + 2];
    indices[i] = static_cast<std::uint8_t>(std::find(platform::raster::Palette.begin(), platform::raster::Palette.end(), rgb) -
                                           platform::raster::Palette.begin()) & 15;
  }
  std::vector<std::uint8_t> shrunk;
  platform::raster::ShrinkInto(indices.data(), width, height, {0, 0, width - 1, height - 1}, shrunk);
  std::ofstream file(out, std::ios::binary);
  file << "P6\n" << width << " " << height << "\n255\n";
  for (const std::uint8_t index : shrunk) {
    const platform::raster::Rgb c = platform::raster::RgbOf(index);
    file.put(static_cast<char>(c.r)).put(static_cast<char>(c.g)).put(static_cast<char>(c.b));
  }
  return file ? 0 : 2;
}

int Tones(const std::string& code) {
  platform::LocalTime start{};  // any day: the prelude is the same on all
  start.year = 2026;
  start.month = 6;
  start.day = 1;
  platform::sim::SimMachine& m = platform::sim::Install(start);
  m.Type(0, code + "\r");
  m.OnPause([](std::uint64_t) {
    if (platform::presenter::Active()) throw platform::sim::Ended{0};
  });
  platform::sim::Run(RunProgram);
  for (const platform::sim::Tone& tone : m.Tones()) std::cout << tone.atMs << " " << tone.hertz << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 5 && args[0] == "render") return Render(args[1], args[2], args[3], args[4], Until::TrackOver);
  if (args.size() == 5 && args[0] == "first-step")
    return Render(args[1], args[2], args[3], args[4], Until::FirstStep);
  if (args.size() == 3 && args[0] == "compare") return Compare(args[1], args[2]);
  if (args.size() == 2 && args[0] == "scope") return Scope(args[1]);
  if (args.size() == 5 && args[0] == "shrink") return Shrink(args[1], std::stoi(args[2]), std::stoi(args[3]), args[4]);
  if (args.size() == 2 && args[0] == "tones") return Tones(args[1]);
  std::cerr << "usage: frame_tool render|first-step DATE TIME CODE OUT.ppm | compare SHOT.ppm FRAME.ppm"
               " | scope SHOT.ppm | shrink FRAME.ppm WIDTH HEIGHT OUT.ppm | tones CODE\n";
  return 2;
}

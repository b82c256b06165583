// The program's icons, made from its own picture of the radar screen: the program
// runs on the simulated machine on Christmas Eve at 18:00 until the target has come
// a good way into the scope, and the scope as last shown (its circle and what lies
// inside, the beam's trail included) becomes a round icon at each size.
//
//   make_icons OUTDIR SIZE...
//       writes OUTDIR/hicolor/NxN/apps/radarscope.png for each size N,
//       OUTDIR/WindowIcon.cpp, the 64 × 64 picture for the window, built into the
//       program, and OUTDIR/screenshot.png, the whole screen at that moment, twice
//       its size (the picture at the top of the README, kept as
//       packaging/screenshot.png and checked against this one by a test).

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "core/png/Png.h"
#include "core/raster/Framebuffer.h"
#include "machines/sim/SimMachine.h"
#include "present/Presenter.h"
#include "program/Program.h"
#include "program/RunState.h"

namespace {

// The scope's circle: centre and radius, as the radar screen draws it.
constexpr int CentreX = 300, CentreY = 240, Radius = 180;
constexpr int WindowIconSize = 64;

// The moment pictured: the target this far along its track, the beam at this angle.
constexpr int TrackAt = 60;
constexpr int BeamAt = 30;

// The frame last shown at that moment, as a person saw it (the beam's trail included).
std::vector<std::uint8_t> RadarPicture() {
  platform::sim::SimMachine& m = platform::sim::Install({2026, 12, 24, 4, 18, 0, 0, 0});
  m.FreezeClock();
  m.Type(0, "1\r");
  m.OnPause([&](std::uint64_t) {
    if (TrackSpeed >= TrackAt && !TrackStopped && SweepAngle == BeamAt) throw platform::sim::Ended{0};
  });
  platform::sim::Run(RunProgram);
  const std::uint8_t* frame = platform::presenter::LastFrame();
  return {frame, frame + platform::raster::Width * platform::raster::Height};
}

int Brightness(std::uint8_t index) {
  const std::uint32_t c = platform::raster::Palette[index & 15];
  return 2126 * static_cast<int>((c >> 16) & 255) + 7152 * static_cast<int>((c >> 8) & 255) +
         722 * static_cast<int>(c & 255);
}

// The scope shrunk to size × size, RGBA. Each icon pixel takes the brightest colour
// of the picture's pixels it covers, so that one-pixel lines and the target's dots
// stay at every size; outside the circle it is clear, its edge partly so.
std::vector<std::uint8_t> Shrink(const std::vector<std::uint8_t>& picture, int size) {
  constexpr int Side = 2 * Radius + 1;
  constexpr int Left = CentreX - Radius, Top = CentreY - Radius;
  std::vector<std::uint8_t> icon(static_cast<std::size_t>(size) * size * 4);
  for (int v = 0; v < size; ++v)
    for (int u = 0; u < size; ++u) {
      const int x0 = u * Side / size, x1 = std::max(x0 + 1, (u + 1) * Side / size);
      const int y0 = v * Side / size, y1 = std::max(y0 + 1, (v + 1) * Side / size);
      std::uint8_t best = 0;
      int inside = 0;
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
          const int dx = x - Radius, dy = y - Radius;
          if (dx * dx + dy * dy > (Radius + 1) * (Radius + 1)) continue;
          ++inside;
          const std::uint8_t c = picture[static_cast<std::size_t>(Top + y) * platform::raster::Width + Left + x];
          if (Brightness(c) > Brightness(best)) best = c;
        }
      const std::uint32_t rgb = platform::raster::Palette[best];
      std::uint8_t* out = &icon[(static_cast<std::size_t>(v) * size + u) * 4];
      out[0] = static_cast<std::uint8_t>(rgb >> 16);
      out[1] = static_cast<std::uint8_t>(rgb >> 8);
      out[2] = static_cast<std::uint8_t>(rgb);
      out[3] = static_cast<std::uint8_t>(255 * inside / ((x1 - x0) * (y1 - y0)));
    }
  return icon;
}

bool WriteWindowIcon(const std::string& path, const std::vector<std::uint8_t>& rgba) {
  std::ofstream out(path, std::ios::trunc);
  out << "// Made by make_icons from the program's picture of the radar screen.\n"
         "#include \"machines/real/window/Icon.h\"\n\nnamespace {\n\nconst std::uint8_t Pixels[] = {";
  for (std::size_t i = 0; i < rgba.size(); ++i) out << (i % 16 == 0 ? "\n    " : " ") << int(rgba[i]) << ",";
  out << "\n};\n\nconst bool Given = (platform::window::SetIcon({" << WindowIconSize
      << ", Pixels}), true);\n\n}  // namespace\n";
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: make_icons OUTDIR SIZE...\n";
    return 2;
  }
  const std::filesystem::path outDir = argv[1];
  const std::vector<std::uint8_t> picture = RadarPicture();
  for (int i = 2; i < argc; ++i) {
    const int size = std::atoi(argv[i]);
    if (size < 1 || size > 1024) {
      std::cerr << "not an icon size: " << argv[i] << "\n";
      return 2;
    }
    const std::string name = std::to_string(size) + "x" + std::to_string(size);
    const std::filesystem::path dir = outDir / "hicolor" / name / "apps";
    std::filesystem::create_directories(dir);
    const std::vector<std::uint8_t> icon = Shrink(picture, size);
    if (!platform::raster::WritePngRgba((dir / "radarscope.png").string(), icon.data(), size, size)) {
      std::cerr << "cannot write " << (dir / "radarscope.png") << "\n";
      return 1;
    }
  }
  if (!platform::raster::WritePng((outDir / "screenshot.png").string(), picture.data(), platform::raster::Width, platform::raster::Height, 2)) {
    std::cerr << "cannot write " << (outDir / "screenshot.png") << "\n";
    return 1;
  }
  if (!WriteWindowIcon((outDir / "WindowIcon.cpp").string(), Shrink(picture, WindowIconSize))) {
    std::cerr << "cannot write " << (outDir / "WindowIcon.cpp") << "\n";
    return 1;
  }
  return 0;
}

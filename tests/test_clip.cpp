// Clips as animated GIFs, read back with giflib: each frame put together from the
// rectangles that changed shows what was handed in, the delays add up to the clip's
// length, and a clip of the radar screen shows the frames the presenter made.

#include <fcntl.h>
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "SimSupport.h"
#include "core/gif/ClipWriter.h"
#include "machines/sim/Clip.h"
#include "program/Program.h"

namespace {

using Picture = std::vector<std::uint8_t>;
constexpr std::size_t Pixels = static_cast<std::size_t>(platform::raster::Width) * platform::raster::Height;

struct Decoded {
  int width = 0, height = 0, colours = 0;
  bool loops = false;
  std::vector<Picture> frames;  // each as the viewer shows it, whole
  std::vector<int> delays;      // hundredths
  std::vector<int> transparent;
};

Decoded Read(const std::string& path) {
  Decoded out;
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (gif == nullptr) return out;
  if (DGifSlurp(gif) != GIF_OK) {
    DGifCloseFile(gif, &error);
    return out;
  }
  out.width = gif->SWidth;
  out.height = gif->SHeight;
  out.colours = gif->SColorMap != nullptr ? gif->SColorMap->ColorCount : 0;
  // The loop is said before the first frame, among its extensions.
  for (int i = 0; gif->ImageCount > 0 && i < gif->SavedImages[0].ExtensionBlockCount; ++i) {
    const ExtensionBlock& block = gif->SavedImages[0].ExtensionBlocks[i];
    if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
        std::string(reinterpret_cast<char*>(block.Bytes), 11) == "NETSCAPE2.0")
      out.loops = true;
  }
  Picture shown(Pixels, 0);
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    GraphicsControlBlock control{};
    DGifSavedExtensionToGCB(gif, i, &control);
    out.delays.push_back(control.DelayTime);
    out.transparent.push_back(control.TransparentColor);
    const GifImageDesc& d = image.ImageDesc;
    for (int y = 0; y < d.Height; ++y)
      for (int x = 0; x < d.Width; ++x) {
        const int pixel = image.RasterBits[y * d.Width + x];
        if (pixel != control.TransparentColor)
          shown[static_cast<std::size_t>(d.Top + y) * platform::raster::Width + d.Left + x] =
              static_cast<std::uint8_t>(pixel);
      }
    out.frames.push_back(shown);
  }
  DGifCloseFile(gif, &error);
  return out;
}

std::string TempPath(const char* name) {
  return (std::filesystem::temp_directory_path() / (std::string("radarscope-test-") + name)).string();
}

Picture Filled(std::uint8_t colour) { return Picture(Pixels, colour); }

void Fill(Picture& picture, const platform::raster::Rect& r, std::uint8_t colour) {
  for (int y = r.y0; y <= r.y1; ++y)
    for (int x = r.x0; x <= r.x1; ++x) picture[static_cast<std::size_t>(y) * platform::raster::Width + x] = colour;
}

TEST(ClipWriter, FramesAndDelaysReadBackAsWritten) {
  const std::string path = TempPath("frames.gif");
  platform::gif::ClipWriter writer;
  ASSERT_TRUE(writer.Open(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644)));
  std::vector<Picture> frames;
  Picture picture = Filled(0);
  Fill(picture, {10, 10, 20, 20}, 9);
  frames.push_back(picture);
  ASSERT_TRUE(writer.Add(picture.data(), platform::raster::Rect::Screen(), 0));
  // A change inside a larger box that the caller names.
  Fill(picture, {100, 50, 104, 52}, 12);
  frames.push_back(picture);
  ASSERT_TRUE(writer.Add(picture.data(), {0, 0, 300, 300}, 20));
  // Nothing changed: no frame of its own, the one before stays on.
  ASSERT_TRUE(writer.Add(picture.data(), {0, 0, 300, 300}, 30));
  // Every colour among the changed pixels: no index is left for transparency.
  Fill(picture, {10, 10, 10, 10}, 0);
  for (int c = 1; c < 16; ++c) Fill(picture, {200 + c, 300, 200 + c, 300}, static_cast<std::uint8_t>(c));
  frames.push_back(picture);
  ASSERT_TRUE(writer.Add(picture.data(), {0, 0, 300, 300}, 35));
  Fill(picture, {639, 479, 639, 479}, 15);
  frames.push_back(picture);
  ASSERT_TRUE(writer.Add(picture.data(), {639, 479, 639, 479}, 57));
  ASSERT_TRUE(writer.Finish(100));

  const Decoded clip = Read(path);
  std::remove(path.c_str());
  EXPECT_EQ(clip.width, 640);
  EXPECT_EQ(clip.height, 480);
  EXPECT_EQ(clip.colours, 16);
  EXPECT_TRUE(clip.loops);
  ASSERT_EQ(clip.frames.size(), frames.size());
  for (std::size_t i = 0; i < frames.size(); ++i) EXPECT_TRUE(clip.frames[i] == frames[i]) << "frame " << i;
  // Hundredths counted from the start: 0, 20, 35, 57 and 100 ms are 0, 2, 3, 5, 10.
  EXPECT_EQ(clip.delays, (std::vector<int>{2, 1, 2, 5}));
  EXPECT_EQ(clip.transparent[0], NO_TRANSPARENT_COLOR);
  EXPECT_EQ(clip.transparent[2], NO_TRANSPARENT_COLOR);
  EXPECT_NE(clip.transparent[1], NO_TRANSPARENT_COLOR);
  EXPECT_NE(clip.transparent[1], 12);
}

// A clip of the radar screen on Christmas Eve: what the presenter hands a display at
// 50 frames a second, frame by frame at its moment, and 20 s in all.
TEST(Clip, ShowsThePresentersFramesForItsWholeLength) {
  // The frames as a display of the same rate gets them, by virtual time.
  struct Keeper final : platform::Display {
    explicit Keeper(platform::sim::SimMachine& m) : machine(m) {}
    void Show(const std::uint8_t* frame, const platform::raster::RowSpans&, const platform::raster::TextLog&) override {
      if (shown.empty()) machine.StopAt(machine.VirtualMs() + 20000);
      shown[machine.VirtualMs()] = Picture(frame, frame + Pixels);
    }
    int FramesPerSecond() const override { return platform::sim::ClipFramesPerSecond; }
    platform::sim::SimMachine& machine;
    std::map<std::uint64_t, Picture> shown;
  };
  const platform::LocalTime start = At(2026, 12, 24, 17, 59, 58);
  platform::sim::SimMachine& m = platform::sim::Install(start);
  m.Type(0, "1\r");
  auto keeper = std::make_unique<Keeper>(m);
  Keeper& kept = *keeper;
  m.SetDisplay(std::move(keeper));
  platform::sim::Run(RunProgram);
  // The display goes with its machine, when the clip's is installed.
  const std::map<std::uint64_t, Picture> presented = std::move(kept.shown);

  const std::string path = TempPath("show.gif");
  std::string error;
  ASSERT_TRUE(platform::sim::RecordClip({path, start, 1, 20}, RunProgram, nullptr, error)) << error;
  const Decoded clip = Read(path);
  std::remove(path.c_str());
  ASSERT_FALSE(clip.frames.empty());
  int total = 0;
  for (const int delay : clip.delays) total += delay;
  EXPECT_EQ(total, 2000);
  // Each frame of the clip, at the moment its delays have reached, is the frame the
  // presenter showed last by then.
  const std::uint64_t first = presented.begin()->first;
  std::uint64_t at = 0;
  int checked = 0;
  for (std::size_t i = 0; i < clip.frames.size(); ++i) {
    auto shown = presented.upper_bound(first + at * 10 + 9);
    ASSERT_NE(shown, presented.begin());
    --shown;
    if (clip.frames[i] != shown->second) {
      ADD_FAILURE() << "frame " << i << " at " << at << " hundredths";
      break;
    }
    ++checked;
    at += static_cast<std::uint64_t>(clip.delays[i]);
  }
  EXPECT_GT(checked, 500);
  // The messages, in light red at the top left, are in it by its end.
  const Picture& last = clip.frames.back();
  int message = 0;
  for (int y = 40; y < 100; ++y)
    for (int x = 0; x < 150; ++x) message += last[static_cast<std::size_t>(y) * platform::raster::Width + x] == 12;
  EXPECT_GT(message, 100);
}

// At a code whose pauses take no time the run's own time never reaches the clip's end:
// the clip says so at once, and leaves nothing.
TEST(Clip, ACodeWhosePausesTakeNoTimeIsRefusedAndLeavesNothing) {
  for (const int code : {0, 32768}) {
    const std::string folder = TempPath(("still-" + std::to_string(code)).c_str());
    std::filesystem::create_directory(folder);
    std::string error;
    EXPECT_FALSE(platform::sim::RecordClip({folder + "/clip.gif", At(2026, 12, 24, 18), code, 2}, RunProgram,
                                           nullptr, error));
    EXPECT_NE(error.find("at code " + std::to_string(code) + " the run's pauses take no time"), std::string::npos)
        << error;
    EXPECT_TRUE(std::filesystem::is_empty(folder)) << code;
    std::filesystem::remove_all(folder);
  }
}

TEST(Clip, AFileThatCannotBeWrittenLeavesNothing) {
  const std::string folder = TempPath("no-such-folder");
  std::string error;
  EXPECT_FALSE(
      platform::sim::RecordClip({folder + "/clip.gif", At(2026, 12, 24, 18), 1, 2}, RunProgram, nullptr, error));
  EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
  EXPECT_FALSE(std::filesystem::exists(folder));
}

}  // namespace

#include "machines/web/WebDisplay.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "core/raster/Shrink.h"
#include "core/raster/TextLog.h"
#include "machines/web/Page.h"

namespace platform::web {
namespace {

// The size the picture is shown at: 640 × 480, or fewer device pixels.
int shownWidth = raster::Width;
int shownHeight = raster::Height;

class PageDisplay;
PageDisplay* openDisplay = nullptr;

class PageDisplay final : public Display {
 public:
  PageDisplay() {
    // RGBA bytes in memory order, as the canvas's image data takes them.
    for (std::size_t i = 0; i < colours_.size(); ++i) {
      const std::uint32_t rgb = raster::Palette[i];
      colours_[i] = 0xFF000000u | ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
    }
    rgba_.fill(colours_[0]);  // black, as the screen starts
    page::ShowScreen(reinterpret_cast<const std::uint8_t*>(colours_.data()),
                     reinterpret_cast<const std::uint8_t*>(rgba_.data()));
    openDisplay = this;
  }
  ~PageDisplay() override { openDisplay = nullptr; }

  void Show(const std::uint8_t* frame, const raster::RowSpans& rows, const raster::TextLog& texts) override {
    frame_ = frame;
    // Only the rows' spans that changed: the rest of the box the canvas takes holds
    // the colours of its pixels already (the first frame changes the whole screen).
    const raster::Rect changed = rows.Box();
    Colour(frame, rows, rgba_.data(), raster::Width);
    if (Shrunk()) ShowShrunk(frame, raster::ShownSpans(rows, shownWidth, shownHeight), changed);
    else page::PictureChanged(changed, rgba_.data(), raster::Width, raster::Height, changed);
    ShowTexts(frame, texts, changed);
  }

  // The whole picture again at the size it is shown at now.
  void ShowAgain() {
    if (!frame_) return;
    if (Shrunk()) {
      raster::RowSpans all;
      all.Add({0, 0, shownWidth - 1, shownHeight - 1});
      ShowShrunk(frame_, all, {});
    } else {
      page::PictureChanged({}, rgba_.data(), raster::Width, raster::Height, raster::Rect::Screen());
    }
  }

  // The page takes its events by itself: it has none to look after here. Its frames
  // are paced by the program's thread on the clock, as a native display's are; the
  // browser shows the newest at each of its own.
  int FramesPerSecond() const override { return 60; }
  bool FramesOnTheClock() const override { return true; }

 private:
  static bool Shrunk() { return shownWidth < raster::Width || shownHeight < raster::Height; }

  // The RGBA of `spans` of a picture of palette indices, `width` pixels a row.
  void Colour(const std::uint8_t* indices, const raster::RowSpans& spans, std::uint32_t* rgba,
              int width) const {
    const raster::Rect box = spans.Box();
    for (int y = box.y0; y <= box.y1; ++y) {
      const int row = y * width;
      for (int x = spans.Left(y); x <= spans.Right(y); ++x) rgba[row + x] = colours_[indices[row + x] & 15];
    }
  }

  // The shown pixels `shown` of the shrunk picture worked out again and handed over
  // (`changed`: the box of the 640 × 480 picture that changed, if any).
  void ShowShrunk(const std::uint8_t* frame, const raster::RowSpans& shown, const raster::Rect& changed) {
    const std::size_t size = static_cast<std::size_t>(shownWidth) * static_cast<std::size_t>(shownHeight);
    if (shrunk_.size() != size) {
      shrunk_.assign(size, 0);
      shrunkRgba_.assign(size, colours_[0]);
    }
    raster::ShrinkSpans(frame, shownWidth, shownHeight, shown, shrunk_.data());
    Colour(shrunk_.data(), shown, shrunkRgba_.data(), shownWidth);
    page::PictureChanged(changed, shrunkRgba_.data(), shownWidth, shownHeight, shown.Box());
  }

  // The texts standing in the frame, handed to the page when they change. They are
  // read again only when the log of texts changed or the frame changed in one's cells
  // (most frames change the sweep only).
  void ShowTexts(const std::uint8_t* frame, const raster::TextLog& texts, const raster::Rect& changed) {
    const std::vector<raster::TextRun>& runs = texts.Runs();
    const auto touched = [&](const raster::TextRun& run) {
      const raster::Rect box = raster::GlyphBox(run);
      return raster::GlyphBox(run).Meets(changed);
    };
    if (runs == shownRuns_ && std::none_of(runs.begin(), runs.end(), touched)) return;
    shownRuns_ = runs;
    std::string lines;
    for (const raster::TextRun& run : raster::StandingTexts(texts, frame)) {
      lines += std::to_string(run.x) + ' ' + std::to_string(run.y) + ' ';
      for (const char c : run.text) lines += raster::Inked(c) ? c : ' ';
      lines += '\n';
    }
    if (lines == shownTexts_) return;
    shownTexts_ = lines;
    page::SetScreenTexts(lines.c_str());
  }

  const std::uint8_t* frame_ = nullptr;  // the frame last shown, kept by the presenter
  std::vector<std::uint8_t> shrunk_;     // the picture as shown, where shrunk
  std::vector<std::uint32_t> shrunkRgba_;
  std::vector<raster::TextRun> shownRuns_;
  std::string shownTexts_;
  std::array<std::uint32_t, 16> colours_{};
  std::array<std::uint32_t, raster::Width * raster::Height> rgba_{};
};

}  // namespace

std::unique_ptr<Display> OpenPageDisplay(bool /*named*/) { return std::make_unique<PageDisplay>(); }

void ShowAt(int width, int height) {
  width = std::clamp(width, 1, raster::Width);
  height = std::clamp(height, 1, raster::Height);
  if (width == shownWidth && height == shownHeight) return;
  shownWidth = width;
  shownHeight = height;
  if (openDisplay) openDisplay->ShowAgain();
}

}  // namespace platform::web

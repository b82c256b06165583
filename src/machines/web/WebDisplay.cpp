#include "machines/web/WebDisplay.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "core/raster/TextLog.h"
#include "machines/web/Page.h"

namespace platform::web {
namespace {

class PageDisplay final : public Display {
 public:
  PageDisplay() {
    // RGBA bytes in memory order, as the canvas's image data takes them.
    for (std::size_t i = 0; i < colours_.size(); ++i) {
      const std::uint32_t rgb = raster::Palette[i];
      colours_[i] = 0xFF000000u | ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
    }
    page::ShowScreen(reinterpret_cast<const std::uint8_t*>(colours_.data()));
  }

  void Show(const std::uint8_t* frame, const raster::RowSpans& rows, const raster::TextLog& texts) override {
    // Only the rows' spans that changed: the rest of the box the canvas takes holds
    // the colours of its pixels already (the first frame changes the whole screen).
    const raster::Rect changed = rows.Box();
    for (int y = changed.y0; y <= changed.y1; ++y) {
      const int row = y * raster::Width;
      for (int x = rows.Left(y); x <= rows.Right(y); ++x) rgba_[row + x] = colours_[frame[row + x] & 15];
    }
    page::PictureChanged(reinterpret_cast<const std::uint8_t*>(rgba_.data()), changed.x0, changed.y0, changed.x1,
                         changed.y1);
    ShowTexts(frame, texts, changed);
  }

  // The page takes its events by itself: it has none to look after here. Its frames
  // are paced by the program's thread on the clock, as a native display's are; the
  // browser shows the newest at each of its own.
  int FramesPerSecond() const override { return 60; }
  bool FramesOnTheClock() const override { return true; }

 private:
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

  std::vector<raster::TextRun> shownRuns_;
  std::string shownTexts_;
  std::array<std::uint32_t, 16> colours_{};
  std::array<std::uint32_t, raster::Width * raster::Height> rgba_{};
};

}  // namespace

std::unique_ptr<Display> OpenPageDisplay(bool /*named*/) { return std::make_unique<PageDisplay>(); }

}  // namespace platform::web

#include "machines/web/WebDisplay.h"

#include <array>
#include <string>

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
    page::ShowScreen();
  }

  void Show(const std::uint8_t* frame, const raster::RowSpans& rows, const raster::TextLog& texts) override {
    const raster::Rect changed = rows.Box();
    for (int y = changed.y0; y <= changed.y1; ++y) {
      const int row = y * raster::Width;
      for (int x = changed.x0; x <= changed.x1; ++x) rgba_[row + x] = colours_[frame[row + x] & 15];
    }
    page::PictureChanged(reinterpret_cast<const std::uint8_t*>(rgba_.data()), changed.x0, changed.y0, changed.x1,
                         changed.y1);
    ShowTexts(frame, texts);
  }

  // The page takes its events by itself: it has none to look after here.
  int FramesPerSecond() const override { return 60; }

 private:
  // The texts standing in the frame, handed to the page when they change.
  void ShowTexts(const std::uint8_t* frame, const raster::TextLog& texts) {
    std::string lines;
    for (const raster::TextRun& run : raster::StandingTexts(texts, frame)) {
      lines += std::to_string(run.x) + ' ' + std::to_string(run.y) + ' ';
      for (const char c : run.text) lines += c > ' ' && c < 0x7F ? c : ' ';
      lines += '\n';
    }
    if (lines == shownTexts_) return;
    shownTexts_ = lines;
    page::SetScreenTexts(lines.c_str());
  }

  std::string shownTexts_;
  std::array<std::uint32_t, 16> colours_{};
  std::array<std::uint32_t, raster::Width * raster::Height> rgba_{};
};

}  // namespace

std::unique_ptr<Display> OpenPageDisplay(bool /*named*/) { return std::make_unique<PageDisplay>(); }

}  // namespace platform::web

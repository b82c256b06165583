#include "core/gif/ClipWriter.h"

#include <gif_lib.h>
#include <unistd.h>

#include <array>
#include <cstring>

#include "core/raster/Rgb.h"

namespace platform::gif {
namespace {

constexpr int Colours = 16;
constexpr int BitsPerPixel = 4;

std::uint64_t Hundredths(std::uint64_t ms) { return ms / 10; }

}  // namespace

struct ClipWriter::File {
  GifFileType* gif = nullptr;
  ColorMapObject* palette = nullptr;
  int fd = -1;

  ~File() {
    if (gif != nullptr) EGifCloseFile(gif, nullptr);  // closes fd
    else if (fd >= 0) ::close(fd);
    if (palette != nullptr) GifFreeMapObject(palette);
  }
};

ClipWriter::ClipWriter() = default;
ClipWriter::~ClipWriter() = default;

bool ClipWriter::Open(int fd) {
  file_ = std::make_unique<File>();
  file_->fd = fd;
  std::array<GifColorType, Colours> colours{};
  for (int i = 0; i < Colours; ++i) {
    const raster::Rgb rgb = raster::RgbOf(static_cast<std::uint8_t>(i));
    colours[static_cast<std::size_t>(i)] = {rgb.r, rgb.g, rgb.b};
  }
  file_->palette = GifMakeMapObject(Colours, colours.data());
  int error = 0;
  file_->gif = EGifOpenFileHandle(fd, &error);
  if (file_->palette == nullptr || file_->gif == nullptr) return !(failed_ = true);
  EGifSetGifVersion(file_->gif, true);
  if (EGifPutScreenDesc(file_->gif, raster::Width, raster::Height, BitsPerPixel, 0, file_->palette) != GIF_OK)
    return !(failed_ = true);
  // The clip loops for ever.
  static const char application[] = "NETSCAPE2.0";
  static const unsigned char loop[] = {1, 0, 0};
  if (EGifPutExtensionLeader(file_->gif, APPLICATION_EXT_FUNC_CODE) != GIF_OK ||
      EGifPutExtensionBlock(file_->gif, 11, application) != GIF_OK ||
      EGifPutExtensionBlock(file_->gif, 3, loop) != GIF_OK || EGifPutExtensionTrailer(file_->gif) != GIF_OK)
    return !(failed_ = true);
  shown_.assign(static_cast<std::size_t>(raster::Width) * raster::Height, 0);
  return true;
}

bool ClipWriter::Add(const std::uint8_t* frame, const raster::Rect& changed, std::uint64_t atMs) {
  if (failed_ || !file_) return false;
  const bool first = !havePending_;
  // What really changed, inside what the caller says may have.
  raster::Rect box;
  const raster::Rect look = first ? raster::Rect::Screen() : changed;
  for (int y = look.y0; y <= look.y1; ++y) {
    const std::size_t row = static_cast<std::size_t>(y) * raster::Width;
    for (int x = look.x0; x <= look.x1; ++x)
      if (first || frame[row + x] != shown_[row + x]) box.Add(x, y);
  }
  if (box.Empty()) return true;  // the frame before stays on
  if (!first && !WritePending(atMs)) return false;
  if (first) firstMs_ = atMs;
  // The colours the changed pixels use; the first one unused marks what stayed.
  std::array<bool, Colours> used{};
  for (int y = box.y0; y <= box.y1; ++y) {
    const std::size_t row = static_cast<std::size_t>(y) * raster::Width;
    for (int x = box.x0; x <= box.x1; ++x)
      if (first || frame[row + x] != shown_[row + x]) used[frame[row + x] & 15] = true;
  }
  int transparent = -1;
  if (!first) {
    for (int i = 0; i < Colours && transparent < 0; ++i)
      if (!used[static_cast<std::size_t>(i)]) transparent = i;
  }
  pending_.clear();
  for (int y = box.y0; y <= box.y1; ++y) {
    const std::size_t row = static_cast<std::size_t>(y) * raster::Width;
    for (int x = box.x0; x <= box.x1; ++x) {
      const std::uint8_t pixel = frame[row + x] & 15;
      const bool stayed = transparent >= 0 && pixel == shown_[row + x];
      pending_.push_back(stayed ? static_cast<std::uint8_t>(transparent) : pixel);
      shown_[row + x] = pixel;
    }
  }
  pendingBox_ = box;
  pendingTransparent_ = transparent;
  pendingMs_ = atMs;
  havePending_ = true;
  return true;
}

bool ClipWriter::WritePending(std::uint64_t untilMs) {
  // The delay up to the next frame, in hundredths counted from the clip's start, so
  // that the rounding never adds up.
  const std::uint64_t delay = Hundredths(untilMs - firstMs_) - Hundredths(pendingMs_ - firstMs_);
  GraphicsControlBlock control{};
  control.DisposalMode = DISPOSE_DO_NOT;
  control.UserInputFlag = false;
  control.DelayTime = static_cast<int>(delay > 65535 ? 65535 : delay);
  control.TransparentColor = pendingTransparent_ >= 0 ? pendingTransparent_ : NO_TRANSPARENT_COLOR;
  GifByteType extension[4];
  const std::size_t length = EGifGCBToExtension(&control, extension);
  const raster::Rect& b = pendingBox_;
  const int width = b.x1 - b.x0 + 1, height = b.y1 - b.y0 + 1;
  if (EGifPutExtension(file_->gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) != GIF_OK ||
      EGifPutImageDesc(file_->gif, b.x0, b.y0, width, height, false, nullptr) != GIF_OK)
    return !(failed_ = true);
  for (int y = 0; y < height; ++y) {
    if (EGifPutLine(file_->gif, pending_.data() + static_cast<std::size_t>(y) * width, width) != GIF_OK)
      return !(failed_ = true);
  }
  return true;
}

bool ClipWriter::Finish(std::uint64_t endMs) {
  if (failed_ || !file_ || !havePending_) {
    file_.reset();
    return false;
  }
  bool written = WritePending(endMs);
  int error = 0;
  written = EGifCloseFile(file_->gif, &error) == GIF_OK && written;
  file_->gif = nullptr;
  file_->fd = -1;
  file_.reset();
  return written;
}

}  // namespace platform::gif

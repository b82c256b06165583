#pragma once
// An animated GIF of the 640 × 480 picture, written frame by frame through giflib:
// the 16-colour palette, the first frame whole, each later one only the rectangle that
// changed, where a pixel that stayed is transparent (an index the frame's changed
// pixels do not use), each left in place for the next. Frame delays are in hundredths
// of a second, worked out from the frames' moments so that they add up to the clip's
// length exactly (the remainders carried); the clip loops.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/raster/Framebuffer.h"

namespace platform::gif {

class ClipWriter {
 public:
  ClipWriter();
  ~ClipWriter();
  ClipWriter(const ClipWriter&) = delete;
  ClipWriter& operator=(const ClipWriter&) = delete;

  // Starts the file on `fd`, which the writer then owns. False when it cannot be
  // written.
  bool Open(int fd);

  // A frame (640 × 480 palette indices) shown from `atMs` on; `changed`: what differs
  // from the frame before (ignored for the first). Frames come in time order. False
  // once writing failed.
  bool Add(const std::uint8_t* frame, const raster::Rect& changed, std::uint64_t atMs);

  // Ends the clip at `endMs` (the last frame is shown until then) and closes the file.
  // False when anything could not be written.
  bool Finish(std::uint64_t endMs);

 private:
  bool WritePending(std::uint64_t untilMs);

  struct File;
  std::unique_ptr<File> file_;
  bool failed_ = false;
  bool havePending_ = false;
  std::uint64_t firstMs_ = 0;
  std::uint64_t pendingMs_ = 0;
  raster::Rect pendingBox_;
  std::vector<std::uint8_t> pending_;  // the pending frame's box: indices, or the transparent one
  int pendingTransparent_ = -1;
  std::vector<std::uint8_t> shown_;  // the whole picture as the clip shows it so far
};

}  // namespace platform::gif

#include "machines/real/window/ShmHandOver.h"

#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <utility>

#include "core/raster/Rgb.h"
#include "machines/real/window/WindowLayout.h"

namespace platform::window {
namespace {

// A reply of xcb's, freed with it.
template <typename Reply>
struct Owned {
  Reply* reply;
  explicit Owned(Reply* got) : reply(got) {}
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  ~Owned() { std::free(reply); }
  Reply* operator->() const { return reply; }
  explicit operator bool() const { return reply != nullptr; }
};

// The part of an 8-bit channel a pixel keeps under `mask`.
std::uint32_t Channel(std::uint8_t value, std::uint32_t mask) {
  if (mask == 0) return 0;
  const int shift = std::countr_zero(mask);
  const std::uint32_t most = mask >> shift;
  return ((value * most + 127) / 255) << shift;
}

// The window's visual, where its pixels hold the colours by the masks: true colour, or
// direct colour with the ramps the window's own library sets up as straight lines
// (its own pixels are written the same way).
const xcb_visualtype_t* Decomposed(const xcb_setup_t* setup, xcb_visualid_t id, std::uint8_t depth) {
  for (auto screens = xcb_setup_roots_iterator(setup); screens.rem != 0; xcb_screen_next(&screens)) {
    for (auto depths = xcb_screen_allowed_depths_iterator(screens.data); depths.rem != 0;
         xcb_depth_next(&depths)) {
      if (depths.data->depth != depth) continue;
      for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem != 0;
           xcb_visualtype_next(&visuals)) {
        if (visuals.data->visual_id != id) continue;
        const std::uint8_t kind = visuals.data->_class;
        return kind == XCB_VISUAL_CLASS_TRUE_COLOR || kind == XCB_VISUAL_CLASS_DIRECT_COLOR ? visuals.data : nullptr;
      }
    }
  }
  return nullptr;
}

// Whether the server's images of `depth` hold a pixel in 32 bits, least significant
// byte first, as the scaler writes them.
bool FourBytesLittleEndian(const xcb_setup_t* setup, std::uint8_t depth) {
  if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) return false;
  for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem != 0; xcb_format_next(&formats)) {
    if (formats.data->depth == depth) return formats.data->bits_per_pixel == 32;
  }
  return false;
}

}  // namespace

struct ShmHandOver::Connection {
  xcb_connection_t* c = nullptr;
  xcb_window_t window = 0;
  xcb_gcontext_t gc = 0;
  std::uint8_t depth = 0;
  ~Connection() {
    if (c != nullptr) xcb_disconnect(c);
  }
};

std::unique_ptr<ShmHandOver> ShmHandOver::Open(std::uint32_t window) {
  auto connection = std::make_unique<Connection>();
  connection->c = xcb_connect(nullptr, nullptr);
  xcb_connection_t* c = connection->c;
  if (xcb_connection_has_error(c) != 0) return nullptr;
  const xcb_query_extension_reply_t* shm = xcb_get_extension_data(c, &xcb_shm_id);
  if (shm == nullptr || shm->present == 0) return nullptr;
  const Owned geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
  const Owned attributes(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
  if (!geometry || !attributes) return nullptr;
  const xcb_setup_t* setup = xcb_get_setup(c);
  // 24 bits of colour: a window of 32 would take the pixels' top byte for its alpha.
  if (geometry->depth != 24 || !FourBytesLittleEndian(setup, geometry->depth)) return nullptr;
  const xcb_visualtype_t* visual = Decomposed(setup, attributes->visual, geometry->depth);
  if (visual == nullptr) return nullptr;
  connection->window = window;
  connection->depth = geometry->depth;
  connection->gc = xcb_generate_id(c);
  const std::uint32_t noExposures = 0;
  xcb_create_gc(c, connection->gc, window, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
  std::unique_ptr<ShmHandOver> handOver(new ShmHandOver(std::move(connection)));
  for (std::size_t i = 0; i < handOver->colours_.size(); ++i) {
    const raster::Rgb rgb = raster::RgbOf(static_cast<std::uint8_t>(i));
    handOver->colours_[i] = Channel(rgb.r, visual->red_mask) | Channel(rgb.g, visual->green_mask) |
                            Channel(rgb.b, visual->blue_mask);
  }
  // Room for the window at the screen's size, so that it seldom has to grow; a server
  // that cannot read the program's memory (a remote one) refuses it here.
  const xcb_screen_t* screen = xcb_setup_roots_iterator(setup).data;
  const std::size_t most = std::max<std::size_t>(std::size_t{screen->width_in_pixels} * screen->height_in_pixels,
                                                 std::size_t{geometry->width} * geometry->height);
  if (!handOver->Attach(most * 4, true)) return nullptr;
  return handOver;
}

ShmHandOver::ShmHandOver(std::unique_ptr<Connection> connection) : connection_(std::move(connection)) {}

ShmHandOver::~ShmHandOver() { Detach(); }

bool ShmHandOver::Attach(std::size_t bytes, bool checked) {
  xcb_connection_t* c = connection_->c;
  shmId_ = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (shmId_ < 0) return false;
  void* memory = shmat(shmId_, nullptr, 0);
  if (memory == reinterpret_cast<void*>(-1)) {
    shmctl(shmId_, IPC_RMID, nullptr);
    shmId_ = -1;
    return false;
  }
  memory_ = static_cast<std::uint8_t*>(memory);
  bytes_ = bytes;
  segment_ = xcb_generate_id(c);
  if (checked) {
    xcb_generic_error_t* error = xcb_request_check(c, xcb_shm_attach_checked(c, segment_, shmId_, 1));
    // Attached or not, the memory goes with the last process to let go of it.
    shmctl(shmId_, IPC_RMID, nullptr);
    if (error != nullptr) {
      std::free(error);
      segment_ = 0;
      Detach();
      return false;
    }
    return true;
  }
  xcb_shm_attach(c, segment_, shmId_, 1);
  unlinkWhenTaken_ = true;
  return true;
}

void ShmHandOver::Detach() {
  if (memory_ == nullptr) return;
  if (segment_ != 0 && xcb_connection_has_error(connection_->c) == 0) xcb_shm_detach(connection_->c, segment_);
  if (std::exchange(unlinkWhenTaken_, false)) shmctl(shmId_, IPC_RMID, nullptr);
  shmdt(memory_);
  memory_ = nullptr;
  bytes_ = 0;
  segment_ = 0;
  shmId_ = -1;
}

bool ShmHandOver::Broken() const { return broken_ || xcb_connection_has_error(connection_->c) != 0; }

bool ShmHandOver::Taken() {
  xcb_connection_t* c = connection_->c;
  if (Broken()) return false;
  if (waiting_) {
    // Reads what the connection has (once, without waiting), the reply if it came.
    void* reply = nullptr;
    xcb_generic_error_t* error = nullptr;
    const bool came = xcb_poll_for_reply(c, fence_, &reply, &error) != 0;
    std::free(reply);
    std::free(error);
    if (came) {
      waiting_ = false;
      waitingSinceMs_ = 0;
      if (std::exchange(unlinkWhenTaken_, false)) shmctl(shmId_, IPC_RMID, nullptr);
    }
  }
  // A request the server refused: its error comes among the events (already read), of
  // which this connection asks for none.
  while (xcb_generic_event_t* event = xcb_poll_for_queued_event(c)) {
    if (event->response_type == 0) broken_ = true;
    std::free(event);
  }
  return !waiting_ && !Broken();
}

void ShmHandOver::Hand(const std::uint8_t* frame, const raster::RowSpans& rows, int width, int height, bool whole,
                       std::int64_t nowMs) {
  if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF) return;
  const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
  if (bytes > bytes_) {
    // The server has taken the last frame, so it is done with the memory.
    Detach();
    if (!Attach(bytes, false)) {
      broken_ = true;
      return;
    }
  }
  const Pixels pixels{memory_, width * 4, 4};
  if (whole) {
    std::fill_n(reinterpret_cast<std::uint32_t*>(memory_), static_cast<std::size_t>(width) * height, colours_[0]);
    bands_.assign(1, SDL_Rect{0, 0, width, height});
    std::vector<SDL_Rect> drawn;
    scaler_.Draw(frame, raster::RowSpans::Screen(), PictureBox(width, height), pixels, colours_, drawn);
  } else {
    scaler_.Draw(frame, rows, PictureBox(width, height), pixels, colours_, bands_);
  }
  if (bands_.empty()) return;
  xcb_connection_t* c = connection_->c;
  for (const SDL_Rect& band : bands_) {
    xcb_shm_put_image(c, connection_->window, connection_->gc, static_cast<std::uint16_t>(width),
                      static_cast<std::uint16_t>(height), static_cast<std::uint16_t>(band.x),
                      static_cast<std::uint16_t>(band.y), static_cast<std::uint16_t>(band.w),
                      static_cast<std::uint16_t>(band.h), static_cast<std::int16_t>(band.x),
                      static_cast<std::int16_t>(band.y), connection_->depth, XCB_IMAGE_FORMAT_Z_PIXMAP, 0, segment_, 0);
  }
  // Its reply comes once the server has done what was asked before it: drawn the frame,
  // done with the memory.
  fence_ = xcb_get_input_focus(c).sequence;
  waiting_ = true;
  waitingSinceMs_ = nowMs;
  xcb_flush(c);
}

}  // namespace platform::window

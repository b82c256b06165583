#pragma once
// The graphics screen's framebuffer and the display that shows it.
//
// The presenter composes each frame from the framebuffer as it is at that moment,
// plus the afterglow of the newest flashes made since the frame before. A flash is a
// primitive that the program drew and at once drew again, same shape, all in black:
// the beam. On the PC's monitor it lived in video memory just long enough for the
// raster to catch it; a display that showed only the framebuffer would never show it.
// A flash glows in the colours of its first drawing, where the framebuffer is black,
// for one frame; only the newest MaxFlashes of them glow, so that at any pace the
// beam is a short trail. Nothing else that was drawn and wiped between two frames is
// ever shown.

#include <cstdint>
#include <memory>

#include "core/raster/Framebuffer.h"
#include "core/raster/Shape.h"
#include "core/raster/TextLog.h"
#include "devices/Display.h"

namespace platform::presenter {

// The most flashes one frame shows: ten steps of the beam, about ten degrees.
constexpr int MaxFlashes = 10;

raster::Framebuffer& Framebuffer();

// To be told before each primitive is drawn into the framebuffer, with the primitive
// and its colours (text, image stamps and clearing the screen as kind Other).
void Drawing(const raster::Shape& shape);

// The texts drawn on the framebuffer since it was last cleared, handed to the
// display with each frame. Cleared with the framebuffer at graphics start and at a
// mode change.
raster::TextLog& Texts();

// Shows the framebuffer on `display` from now on (nullptr: on none), starting with a
// whole frame; the flashes not yet shown are forgotten.
void Attach(std::unique_ptr<Display> display);
Display* Active();

// Presents a frame when one is due (at most the display's FramesPerSecond): to be
// called whenever the program gives the machine time.
void PresentIfDue(std::uint64_t nowMs);

// When PresentIfDue has a frame to present next, or UINT64_MAX when nothing waits.
std::uint64_t NextFrameMs();
// When the next frame may be presented, whether or not anything waits for it: what
// the program does before then is seen no earlier. 0 without a display.
std::uint64_t FrameDueMs();

// The composed frame last presented (palette indices, 640 × 480): the picture as the
// display was last handed it, flashes included.
const std::uint8_t* LastFrame();

// Forgets the display, the flashes and the composed frame (a fresh run).
void Reset();

}  // namespace platform::presenter

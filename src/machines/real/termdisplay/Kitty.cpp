#include "machines/real/termdisplay/Kitty.h"

#include <glib.h>

#include <vector>

#include "core/codec/Zlib.h"
#include "core/raster/Rgb.h"
#include "core/raster/Shrink.h"
#include "machines/real/termdisplay/CellTexts.h"

namespace platform::termdisplay {
namespace {

// `first` opens the first command; `next` each following one (m= is added to both).
void AppendChunked(std::string& out, const std::string& first, const std::string& next, const std::uint8_t* rgb,
                   int width, int height) {
  const std::vector<std::uint8_t> packed =
      codec::ZlibCompress(rgb, static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
  if (packed.empty()) return;  // no memory: this frame is not sent
  // GLib's base64, which libchafa already brings along.
  gchar* encoded = g_base64_encode(packed.data(), packed.size());
  const std::string payload(encoded);
  g_free(encoded);
  for (std::size_t at = 0; at < payload.size() || at == 0; at += KittyChunk) {
    const bool last = at + KittyChunk >= payload.size();
    out += "\x1b_G";
    out += at == 0 ? first : next;
    out += last ? "m=0;" : "m=1;";
    out.append(payload, at, KittyChunk);
    out += "\x1b\\";
  }
}

std::string Size(int width, int height) {
  return "s=" + std::to_string(width) + ",v=" + std::to_string(height) + ",";
}

constexpr std::uint32_t ImageId = 1852667;  // ours alone, one image for the run
// A terminal without frame edits takes the whole picture every frame: fewer of them
// keep the stream near what the other modes cost.
constexpr int WholeFramesASecond = 6;
// The changed rows are looked at in bands of this many picture rows.
constexpr int BandRows = 16;
// Bands are sent as one frame edit while that adds at most this many unchanged pixels:
// they cost little to compress, less than the header of another edit.
constexpr long MergeSlack = 4096;

long Pixels(const raster::Rect& r) {
  return r.Empty() ? 0 : static_cast<long>(r.x1 - r.x0 + 1) * (r.y1 - r.y0 + 1);
}

// Whether `grown`, made from `box` by adding to it, is larger.
bool Grew(const raster::Rect& grown, const raster::Rect& box) {
  return grown.x0 != box.x0 || grown.y0 != box.y0 || grown.x1 != box.x1 || grown.y1 != box.y1;
}

class KittyEncoder final : public Encoder {
 public:
  explicit KittyEncoder(const Choice& choice) : frameEdits_(choice.frameEdits), texts_(choice.colors) {}

  void Draw(std::string& out, const std::uint8_t* frame, const raster::TextLog& texts,
            const raster::RowSpans& changed, bool whole, const Layout& layout) override {
    // Below 1:1 the texts go as characters, over the picture (drawn under the text);
    // where they came, went or changed, the whole box round them is drawn again.
    raster::RowSpans area = changed;
    raster::Rect box = changed.Box();
    frame = texts_.Before(out, frame, texts, box, whole, layout);
    if (Grew(box, changed.Box())) area.Add(box);
    const raster::Rect shown = Shown(area.Box(), layout);
    if (shown.Empty()) return;
    if (whole || !frameEdits_) {
      const raster::Rect all{0, 0, layout.width - 1, layout.height - 1};
      out += "\x1b[H";
      AppendKittyTransmit(out, ImageId, Rgb(frame, all, layout), layout.width, layout.height);
      transmitted_ = true;
    } else {
      SendBands(out, frame, area, layout);
    }
    texts_.After(out, shown, layout);
  }

  int FramesPerSecond() const override { return frameEdits_ ? Encoder::FramesPerSecond() : WholeFramesASecond; }

  void Remove(std::string& out) override {
    if (!transmitted_) return;
    AppendKittyDelete(out, ImageId);
    texts_.Blank(out);
    transmitted_ = false;
  }

 private:
  // The changed rows in bands, each the box of its rows' spans, and one frame edit for
  // each run of bands whose joint box adds few pixels to theirs: a thin slanted wedge
  // covers a small part of its whole box, but each edit costs a header.
  void SendBands(std::string& out, const std::uint8_t* frame, const raster::RowSpans& area, const Layout& layout) {
    const raster::Rect& box = area.Box();
    raster::Rect edit;
    long editPixels = 0;
    for (int top = box.y0; top <= box.y1 + BandRows; top += BandRows) {
      const raster::Rect band = top <= box.y1 ? Shown(area.Band(top, top + BandRows - 1), layout) : raster::Rect{};
      if (!band.Empty() && !edit.Empty()) {
        raster::Rect joint = edit;
        joint.Add(band);
        if (Pixels(joint) <= editPixels + Pixels(band) + MergeSlack) {
          edit = joint;
          editPixels = Pixels(joint);
          continue;
        }
      }
      if (!edit.Empty())
        AppendKittyFrameEdit(out, ImageId, edit.x0, edit.y0, Rgb(frame, edit, layout), edit.x1 - edit.x0 + 1,
                             edit.y1 - edit.y0 + 1);
      edit = band;
      editPixels = Pixels(band);
    }
  }

  // The shown pixels of `shown` as RGB, row by row.
  const std::uint8_t* Rgb(const std::uint8_t* frame, const raster::Rect& shown, const Layout& layout) {
    raster::ShrinkInto(frame, layout.width, layout.height, shown, indices_);
    rgb_.resize(indices_.size() * 3);
    std::uint8_t* out = rgb_.data();
    for (const std::uint8_t index : indices_) out = raster::PutRgb(out, index);
    return rgb_.data();
  }

  bool frameEdits_;
  bool transmitted_ = false;  // the image is on the terminal
  CellTexts texts_;
  std::vector<std::uint8_t> indices_, rgb_;
};

}  // namespace

const TerminalMode KittyMode{
    true, TakesKitty, [](const Choice& choice) -> std::unique_ptr<Encoder> { return std::make_unique<KittyEncoder>(choice); }};

std::unique_ptr<Display> OpenKitty(bool named) { return OpenMode(KittyMode, named); }

void AppendKittyTransmit(std::string& out, std::uint32_t id, const std::uint8_t* rgb, int width, int height) {
  const std::string first = "a=T,i=" + std::to_string(id) + ",f=24," + Size(width, height) + "o=z,C=1,z=-1,q=2,";
  // A following chunk says only that it is quiet and whether more follow.
  AppendChunked(out, first, "q=2,", rgb, width, height);
}

void AppendKittyDelete(std::string& out, std::uint32_t id) {
  out += "\x1b_Ga=d,d=I,i=" + std::to_string(id) + ",q=2\x1b\\";
}

void AppendKittyFrameEdit(std::string& out, std::uint32_t id, int x, int y, const std::uint8_t* rgb, int width,
                          int height) {
  const std::string first = "a=f,i=" + std::to_string(id) + ",r=1,x=" + std::to_string(x) + ",y=" +
                            std::to_string(y) + "," + Size(width, height) + "f=24,o=z,X=1,q=2,";
  // Kitty looks up the image and the frame anew for each chunk of a frame.
  AppendChunked(out, first, "a=f,i=" + std::to_string(id) + ",r=1,q=2,", rgb, width, height);
}

}  // namespace platform::termdisplay

// Arbitrary terminal bytes through the key decoder, with flushes (nothing more came for
// a while) at points the input chooses, in both line-end settings.
//
// Invariants: no scan code is 0; a reply is a whole sequence from its Esc; an Esc comes
// out as the Esc key only when nothing but a control byte or a flush followed it, never
// from inside a sequence; after a flush the decoder waits for nothing, and a known key
// typed then (outside a sequence that has begun, which goes on to its end however
// late) decodes exactly as it would on a fresh decoder.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "machines/real/terminal/KeyDecoder.h"

namespace {

using platform::terminal::KeyDecoder;
using platform::terminal::KeyEvent;

struct KnownKey {
  std::string_view bytes;
  std::vector<KeyEvent> events;  // decoded, with a flush after the bytes
};

KeyEvent Reply(std::string_view text) { return KeyEvent::Reply(std::string(text)); }

const std::vector<KnownKey>& KnownKeys() {
  using namespace std::literals;
  static const std::vector<KnownKey> keys = {
      {"q"sv, {KeyEvent::Code('q')}},
      {"\r"sv, {KeyEvent::Code(13)}},
      {"\x7f"sv, {KeyEvent::Code(8)}},
      {"\x1b"sv, {KeyEvent::Code(27)}},
      {"\x1b\x1b"sv, {KeyEvent::Code(27), KeyEvent::Code(27)}},
      {"\x1b[A"sv, {KeyEvent::Scan(72)}},
      {"\x1bOD"sv, {KeyEvent::Scan(75)}},
      {"\x1b[3~"sv, {KeyEvent::Scan(83)}},
      {"\x1bOP"sv, {KeyEvent::Scan(59)}},
      {"\x1b[24~"sv, {KeyEvent::Scan(134)}},
      {"\x1b[21;3~"sv, {KeyEvent::Scan(113)}},
      {"\x1b[21;7~"sv, {KeyEvent::Scan(113)}},
      {"\x1b[7~"sv, {KeyEvent::Scan(71)}},
      {"\x1b[1;5D"sv, {KeyEvent::Scan(115)}},
      {"\x1b[[E"sv, {KeyEvent::Scan(63)}},
      {"\x1bq"sv, {KeyEvent::Scan(16)}},
      {"\x1bP"sv, {KeyEvent::Scan(25)}},
      {"\x1b[Z"sv, {KeyEvent::Scan(15)}},
      {"\x1b[?62;4c"sv, {Reply("\x1b[?62;4c")}},
      {"\x1b]11;rgb:0000/0000/0000\x07"sv, {Reply("\x1b]11;rgb:0000/0000/0000\x07")}},
      {"\x1b_Gi=1;OK\x1b\\"sv, {Reply("\x1b_Gi=1;OK\x1b\\")}},
      {"\x1b[200~5\x1b[201~"sv, {KeyEvent::Code('5')}},
      {"\n"sv, {}},  // depends on the line-end setting: filled in below
  };
  return keys;
}

class Harness {
 public:
  explicit Harness(bool lineFeedIsEnter) : decoder_(lineFeedIsEnter), lineFeedIsEnter_(lineFeedIsEnter) {}

  void Feed(std::uint8_t byte) {
    const std::size_t before = events_.size();
    decoder_.Feed(byte, events_);
    // The Esc key comes out first, for the Esc just before this control byte.
    CheckNew(before, afterEsc_ && byte < 0x20);
    afterEsc_ = byte == 0x1B;
    // A "\n" right after the Enter of a "\r" ends a "\r\n" line end.
    afterCarriageReturn_ = byte == '\r' && events_.size() > before && events_.back() == KeyEvent::Code(13);
  }

  void Flush() {
    const std::size_t before = events_.size();
    decoder_.Flush(events_);
    CheckNew(before, afterEsc_);
    afterEsc_ = false;
    FUZZ_CHECK(!decoder_.Pending(), "the decoder still waits after a flush");
  }

  // A flush, then a known key, then a flush: the key's events and nothing else.
  void TypeKnownKey(const KnownKey& key) {
    Flush();
    if (decoder_.InSequence()) return;
    std::vector<KeyEvent> expected = key.events;
    if (key.bytes == "\n") {
      if (!lineFeedIsEnter_) expected = {KeyEvent::Code(10)};
      else if (!afterCarriageReturn_) expected = {KeyEvent::Code(13)};  // else the end of a "\r\n"
    }
    const std::size_t before = events_.size();
    for (char c : key.bytes) Feed(static_cast<std::uint8_t>(c));
    Flush();
    const std::vector<KeyEvent> got(events_.begin() + static_cast<std::ptrdiff_t>(before), events_.end());
    FUZZ_CHECK(got == expected, "a known key typed after a flush decodes differently");
  }

  // The events are only kept while one step is checked.
  void Forget() { events_.clear(); }

 private:
  void CheckNew(std::size_t from, bool mayStartWithEsc) {
    for (std::size_t i = from; i < events_.size(); ++i) {
      const KeyEvent& e = events_[i];
      switch (e.kind) {
        case KeyEvent::Kind::Key:
          if (e.key.kind == platform::input::KeyAction::Kind::Scan)
            FUZZ_CHECK(e.key.value != 0, "a scan code of 0");
          if (e.key == KeyEvent::Code(0x1B).key)
            FUZZ_CHECK(mayStartWithEsc && i == from, "an Esc from inside a sequence came out as a key");
          break;
        case KeyEvent::Kind::Reply:
          FUZZ_CHECK(e.reply.size() >= 2 && e.reply[0] == '\x1b', "a reply that is not a whole sequence");
          break;
      }
    }
  }

  KeyDecoder decoder_;
  bool lineFeedIsEnter_;
  std::vector<KeyEvent> events_;
  bool afterEsc_ = false;
  bool afterCarriageReturn_ = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  Harness harness(input.ConsumeBool());
  while (input.remaining_bytes() > 0) {
    // A burst of bytes as one read brings them, then what happens after it.
    const auto burst = input.ConsumeBytes<std::uint8_t>(input.ConsumeIntegralInRange<std::size_t>(0, 48));
    for (std::uint8_t byte : burst) harness.Feed(byte);
    const auto after = input.ConsumeIntegral<std::uint8_t>();
    if (after & 1) harness.Flush();
    if (after & 2) harness.TypeKnownKey(KnownKeys()[(after >> 2) % KnownKeys().size()]);
    harness.Forget();
  }
  harness.Flush();
  return 0;
}

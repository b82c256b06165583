// Terminal replies cut into parts that arrive late, with a flush (nothing more came for
// a while) between each two, then a "q" typed. Whatever the reply and wherever it is
// cut (after its opening, which tells a reply from a key), it comes out as one reply,
// or not at all when too long to keep, and never as keys: the "q" typed after it is
// the one key.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "machines/real/terminal/KeyDecoder.h"

namespace {

using platform::terminal::KeyDecoder;
using platform::terminal::KeyEvent;

// The longest control sequence the decoder keeps whole.
constexpr std::size_t KeptSequence = 64;

// A reply of one of the shapes terminals send: a control sequence with a private
// marker (device attributes, modes), or a string (kitty graphics, DECRQSS, XTVERSION,
// colours) ended by ST or BEL. `opening` is how many bytes tell it from a key.
struct Reply {
  std::string bytes;
  std::size_t opening;
  bool kept;  // short enough to come out whole
};

Reply MakeReply(FuzzedDataProvider& input) {
  static const char* const stringOpeners[] = {"\x1b_G", "\x1bP1$r", "\x1bP>|", "\x1b]11;", "\x1bP", "\x1b_", "\x1b]"};
  const bool isString = input.ConsumeBool();
  const auto body = input.ConsumeBytes<std::uint8_t>(input.ConsumeIntegralInRange<std::size_t>(0, 80));
  Reply reply;
  if (!isString) {
    static const char markers[] = {'?', '>', '='};
    reply.bytes = std::string("\x1b[") + markers[input.ConsumeIntegralInRange<std::size_t>(0, 2)];
    reply.opening = 3;
    // Parameter and intermediate bytes, then a final byte ("q" among them).
    for (std::uint8_t b : body) reply.bytes += static_cast<char>(0x20 + b % 0x20);
    reply.bytes += static_cast<char>(0x40 + input.ConsumeIntegralInRange<int>(0, 0x3E));
    reply.kept = reply.bytes.size() - 1 <= KeptSequence;
  } else {
    const std::string opener = stringOpeners[input.ConsumeIntegralInRange<std::size_t>(0, 6)];
    reply.bytes = opener;
    reply.opening = 3;  // the opener's Esc and letter, and one byte more
    // Anything but the string's ends (and "q" is likely).
    for (std::uint8_t b : body) reply.bytes += static_cast<char>(b == 0x1B || b == 0x07 ? 'q' : b);
    if (reply.bytes.size() < 3) reply.bytes += 'q';
    reply.bytes += input.ConsumeBool() ? std::string("\x1b\\") : std::string("\x07");
    reply.kept = true;
  }
  return reply;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  KeyDecoder decoder(input.ConsumeBool());
  std::vector<KeyEvent> events;
  while (input.remaining_bytes() > 0) {
    const Reply reply = MakeReply(input);
    // Cut points after the opening, in order.
    std::vector<std::size_t> cuts;
    const auto count = input.ConsumeIntegralInRange<std::size_t>(0, 4);
    for (std::size_t i = 0; i < count; ++i)
      cuts.push_back(input.ConsumeIntegralInRange<std::size_t>(reply.opening, reply.bytes.size()));
    std::sort(cuts.begin(), cuts.end());
    cuts.push_back(reply.bytes.size());
    events.clear();
    std::size_t from = 0;
    for (std::size_t cut : cuts) {
      for (std::size_t i = from; i < cut; ++i) decoder.Feed(static_cast<std::uint8_t>(reply.bytes[i]), events);
      decoder.Flush(events);  // the rest comes late
      from = cut;
    }
    decoder.Feed('q', events);
    decoder.Flush(events);
    std::vector<KeyEvent> expected;
    if (reply.kept) expected.push_back(KeyEvent::Reply(std::string(reply.bytes)));
    expected.push_back(KeyEvent::Code('q'));
    FUZZ_CHECK(events == expected, "a reply cut by late parts came out as keys, or not whole");
    FUZZ_CHECK(!decoder.Pending() && !decoder.InSequence(), "the decoder still inside the reply after it");
  }
  return 0;
}

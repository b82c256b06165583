#include "machines/real/terminal/Reader.h"

#include <algorithm>
#include <optional>

#include "devices/KeyBuffer.h"
#include "devices/Monotonic.h"
#include "machines/real/terminal/KeyDecoder.h"
#include "machines/real/terminal/Terminal.h"

namespace platform::terminal {
namespace {

// How long a lone Esc waits for the rest of a sequence before it counts as the key.
constexpr std::int64_t EscapeWaitUs = 30000;
// The most one read takes, and the most reads one look makes: what was typed is taken
// as it comes (a paste of any length is through in a few frames, and a Ctrl-C or
// Ctrl+\ behind it reaches the terminal's driver), yet endless input gives way to the
// signals between two looks.
constexpr std::size_t ReadBytes = 4096;
constexpr int ReadsPerLook = 16;
// While the keyboard buffer is full a sleep does not wake for input (what comes is
// dropped, and endless input would keep it awake), but it is looked at this often.
constexpr std::int64_t FullBufferLookUs = 20000;
// How long after a wait for replies ran out the last reply is still expected.
constexpr std::int64_t LateReplyUs = 2000000;

class Reader {
 public:
  void ReadKeys(bool inputQuiet) {
    if (!inputQuiet) {
      for (int i = 0; i < ReadsPerLook; ++i) {
        const std::size_t got = Feed(ReadBytes);
        Hand(nullptr);
        if (got < ReadBytes) break;
      }
    }
    // While the terminal's answer is still due, a lone Esc (or a string's opener) may
    // be its head: it is not taken for a key yet, and holds nothing up meanwhile.
    if (decoder_.Pending() && ReplyDue()) return;
    if (decoder_.Pending()) {
      // The rest of a sequence is on its way, or this was a lone Esc.
      WaitForInput(EscapeWaitUs);
      if (Feed(ReadBytes) == 0) decoder_.Flush(events_);
      Hand(nullptr);
    }
  }

  std::vector<std::string> AwaitReplies(bool (*isLast)(std::string_view), std::int64_t waitUs) {
    std::vector<std::string> replies;
    const std::int64_t deadline = MonotonicUs() + waitUs;
    while (!InputEnded()) {
      const std::int64_t left = deadline - MonotonicUs();
      if (left <= 0) break;
      WaitForInput(left);
      Feed(ReadBytes);
      const std::size_t before = replies.size();
      Hand(&replies);
      bool done = false;
      for (std::size_t i = before; i < replies.size(); ++i) done = done || isLast(replies[i]);
      if (done) return replies;
    }
    // The answer may still come, late: until it does (or for a while), its head is
    // not taken for keys.
    awaited_ = isLast;
    dueUntilUs_ = MonotonicUs() + LateReplyUs;
    return replies;
  }

 private:
  // Decodes one read of at most `most` bytes; returns how many came. The events of one
  // read are all that is ever held here.
  std::size_t Feed(std::size_t most) {
    std::uint8_t bytes[ReadBytes];
    const std::size_t got = ReadInput(bytes, std::min(most, sizeof bytes));
    for (std::size_t i = 0; i < got; ++i) decoder_.Feed(bytes[i], events_);
    return got;
  }

  // Keys to the keyboard buffer (those that find it full are dropped, as the PC's
  // keyboard dropped them), replies to `replies` (or nowhere).
  void Hand(std::vector<std::string>* replies) {
    for (KeyEvent& event : events_) {
      switch (event.kind) {
        case KeyEvent::Kind::Key: keys::Put(event.key); break;
        case KeyEvent::Kind::Reply:
          if (awaited_ && awaited_(event.reply)) awaited_ = nullptr;  // the late answer came
          if (replies) replies->push_back(std::move(event.reply));
          break;
      }
    }
    events_.clear();
  }

  bool ReplyDue() {
    if (awaited_ && MonotonicUs() >= dueUntilUs_) awaited_ = nullptr;
    return awaited_ != nullptr;
  }

  // Bytes from a pipe or file end their lines with "\n"; a terminal's Enter is "\r".
  KeyDecoder decoder_{!InputIsTerminal()};
  std::vector<KeyEvent> events_;
  // The last reply of a wait that ran out before it came, and until when it is due.
  bool (*awaited_)(std::string_view) = nullptr;
  std::int64_t dueUntilUs_ = 0;
};

// Made at the first read, after the terminal has started; forgotten by End().
std::optional<Reader> reader;

Reader& TheReader() {
  if (!reader) reader.emplace();
  return *reader;
}

}  // namespace

void End() {
  reader.reset();
  Stop();
}

void ReadKeys(bool inputQuiet) { TheReader().ReadKeys(inputQuiet); }

Wake WaitForKeys(std::int64_t timeoutUs, int otherFd) {
  if (keys::Room() > 0) return WaitForInput(timeoutUs, true, otherFd);
  const std::int64_t capped = timeoutUs < 0 ? FullBufferLookUs : std::min(timeoutUs, FullBufferLookUs);
  return WaitForInput(capped, false, otherFd);
}

std::vector<std::string> AwaitReplies(bool (*isLast)(std::string_view), std::int64_t waitUs) {
  return TheReader().AwaitReplies(isLast, waitUs);
}

}  // namespace platform::terminal

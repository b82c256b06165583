#include "platform/terminal/Reader.h"

#include "platform/KeyBuffer.h"
#include "platform/Monotonic.h"
#include "platform/terminal/KeyDecoder.h"
#include "platform/terminal/Terminal.h"

namespace platform::terminal {
namespace {

// How long a lone Esc waits for the rest of a sequence before it counts as the key.
constexpr std::int64_t EscapeWaitUs = 30000;

class Reader {
 public:
  void ReadKeys() {
    Feed();
    if (decoder_.Pending()) {
      // The rest of a sequence is on its way, or this was a lone Esc.
      WaitForInput(EscapeWaitUs);
      if (Feed() == 0) decoder_.Flush(events_);
    }
    Hand(nullptr);
  }

  std::vector<std::string> AwaitReplies(bool (*isLast)(std::string_view), std::int64_t waitUs) {
    std::vector<std::string> replies;
    const std::int64_t deadline = MonotonicUs() + waitUs;
    while (!InputEnded()) {
      const std::int64_t left = deadline - MonotonicUs();
      if (left <= 0) break;
      WaitForInput(left);
      Feed();
      const std::size_t before = replies.size();
      Hand(&replies);
      bool done = false;
      for (std::size_t i = before; i < replies.size(); ++i) done = done || isLast(replies[i]);
      if (done) break;
    }
    return replies;
  }

 private:
  // Decodes what input is there; returns how many bytes came.
  std::size_t Feed() {
    std::uint8_t bytes[512];
    std::size_t total = 0;
    for (;;) {
      const std::size_t got = ReadInput(bytes, sizeof bytes);
      for (std::size_t i = 0; i < got; ++i) decoder_.Feed(bytes[i], events_);
      total += got;
      if (got < sizeof bytes) return total;
    }
  }

  // Keys to the keyboard buffer, replies to `replies` (or nowhere).
  void Hand(std::vector<std::string>* replies) {
    for (KeyEvent& event : events_) {
      switch (event.kind) {
        case KeyEvent::Kind::Code: keys::Push(event.value); break;
        case KeyEvent::Kind::Scan: keys::PushScan(event.value); break;
        case KeyEvent::Kind::Reply:
          if (replies) replies->push_back(std::move(event.reply));
          break;
      }
    }
    events_.clear();
  }

  // Bytes from a pipe or file end their lines with "\n"; a terminal's Enter is "\r".
  KeyDecoder decoder_{!InputIsTerminal()};
  std::vector<KeyEvent> events_;
};

// Made at the first read, after the terminal has started.
Reader& TheReader() {
  static Reader reader;
  return reader;
}

}  // namespace

void ReadKeys() { TheReader().ReadKeys(); }

std::vector<std::string> AwaitReplies(bool (*isLast)(std::string_view), std::int64_t waitUs) {
  return TheReader().AwaitReplies(isLast, waitUs);
}

}  // namespace platform::terminal

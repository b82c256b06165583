#pragma once
// Turns the bytes a terminal sends into what a PC keyboard delivers: an ordinary key
// one code, a function, cursor, editing or Alt key 0 and then its scan code. A key
// with modifiers is described as a `KeyPress` and translated by `TranslateKey`, the
// one rule for every key source (input/KeyPress.h). A small
// state machine: an escape sequence it does not understand is dropped whole, and the
// keys after it are never swallowed. The terminal's own answers to queries (device
// attributes, graphics replies, reports) come out as replies, never as keys.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/input/KeyPress.h"

namespace platform::terminal {

// A key for the keyboard buffer, or one of the terminal's replies.
struct KeyEvent {
  enum class Kind { Key, Reply };
  Kind kind;
  input::KeyAction key;  // for keys: a code, a scan code or Ctrl-Break
  std::string reply;     // the whole sequence, for replies

  static KeyEvent Code(std::uint8_t code) { return {Kind::Key, {input::KeyAction::Kind::Code, code}, {}}; }
  static KeyEvent Scan(std::uint8_t scan) { return {Kind::Key, {input::KeyAction::Kind::Scan, scan}, {}}; }
  static KeyEvent Reply(std::string sequence) { return {Kind::Reply, {}, std::move(sequence)}; }
  bool operator==(const KeyEvent&) const = default;
};

class KeyDecoder {
 public:
  // lineFeedIsEnter: bytes from a pipe or file, where a line ends with "\n" (or
  // "\r\n"); from a terminal in raw mode Enter is "\r" and "\n" is Ctrl+J.
  explicit KeyDecoder(bool lineFeedIsEnter = false) : lineFeedIsEnter_(lineFeedIsEnter) {}

  void Feed(std::uint8_t byte, std::vector<KeyEvent>& out);

  // Nothing more has come for a while: a lone Esc is the Esc key, a string opener
  // alone is Alt and its letter, an SS3 left open is dropped. A control sequence or a
  // string that has begun is left as it is: its rest, however late, is still part of
  // it (a terminal's reply split by the way it came is never taken for keys), up to
  // its end or a bound on its length.
  void Flush(std::vector<KeyEvent>& out);

  // True while what came so far waits on what comes next to say which key it is (a
  // lone Esc, say): Flush after a short wait decides.
  bool Pending() const;
  // True inside a control sequence or a string that has begun, which only its own end
  // (or its length bound) ends.
  bool InSequence() const;

 private:
  enum class State { Ground, Escape, Csi, CsiIgnore, LinuxFunction, Ss3, String, StringEscape };

  void Ground(std::uint8_t byte, std::vector<KeyEvent>& out);
  void AfterEscape(std::uint8_t byte, std::vector<KeyEvent>& out);
  void FinishCsi(std::uint8_t final, std::vector<KeyEvent>& out);

  bool lineFeedIsEnter_;
  bool lastWasCarriageReturn_ = false;
  State state_ = State::Ground;
  std::string sequence_;    // the sequence so far, from its Esc
  std::size_t ignored_ = 0;  // the bytes of a control sequence too long to keep
};

// The numbers of a sequence's parameter list "a;b;c": a part reads as its leading
// digits, an empty one as 0. Used for keys and for the terminal's replies alike.
std::vector<int> Parameters(std::string_view text);

}  // namespace platform::terminal

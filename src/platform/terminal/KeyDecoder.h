#pragma once
// Turns the bytes a terminal sends into what a PC keyboard delivers: an ordinary key
// one code, a function, cursor, editing or Alt key 0 and then its scan code. A small
// state machine: an escape sequence it does not understand is dropped whole, and the
// keys after it are never swallowed. The terminal's own answers to queries (device
// attributes, graphics replies, reports) come out as replies, never as keys.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::terminal {

struct KeyEvent {
  enum class Kind { Code, Scan, Reply };
  Kind kind;
  std::uint8_t value = 0;  // the code, or the scan code
  std::string reply;       // the whole sequence, for replies

  static KeyEvent Code(std::uint8_t code) { return {Kind::Code, code, {}}; }
  static KeyEvent Scan(std::uint8_t scan) { return {Kind::Scan, scan, {}}; }
  bool operator==(const KeyEvent&) const = default;
};

class KeyDecoder {
 public:
  // lineFeedIsEnter: bytes from a pipe or file, where a line ends with "\n" (or
  // "\r\n"); from a terminal in raw mode Enter is "\r" and "\n" is Ctrl+J.
  explicit KeyDecoder(bool lineFeedIsEnter = false) : lineFeedIsEnter_(lineFeedIsEnter) {}

  void Feed(std::uint8_t byte, std::vector<KeyEvent>& out);

  // Nothing more has come for a while: a lone Esc is the Esc key, and a sequence left
  // unfinished is dropped.
  void Flush(std::vector<KeyEvent>& out);

  // True while in the middle of a sequence (a lone Esc included).
  bool Pending() const { return state_ != State::Ground; }

 private:
  enum class State { Ground, Escape, Csi, CsiIgnore, LinuxFunction, Ss3, String, StringEscape };

  void Ground(std::uint8_t byte, std::vector<KeyEvent>& out);
  void AfterEscape(std::uint8_t byte, std::vector<KeyEvent>& out);
  void FinishCsi(std::uint8_t final, std::vector<KeyEvent>& out);

  bool lineFeedIsEnter_;
  bool lastWasCarriageReturn_ = false;
  State state_ = State::Ground;
  std::string sequence_;  // the sequence so far, from its Esc
};

// The numbers of a sequence's parameter list "a;b;c": a part reads as its leading
// digits, an empty one as 0. Used for keys and for the terminal's replies alike.
std::vector<int> Parameters(std::string_view text);

}  // namespace platform::terminal

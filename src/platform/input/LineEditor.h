#pragma once
// The console's line input: keys in, the line and its echo out. Backspace deletes the
// last character, Esc the whole line, Enter ends it; other control keys (and both
// codes of a two-code key) are ignored. At most 126 bytes; a UTF-8 character is
// taken, echoed and deleted whole, or not at all.

#include <cstdint>
#include <string>

namespace platform::input {

class LineEditor {
 public:
  static constexpr std::size_t MaxLength = 126;

  // What the console shows for one key: first erase that many characters before the
  // cursor, then write the text.
  struct Echo {
    int erase = 0;
    std::string text;
  };

  Echo Feed(std::uint8_t code);

  bool Done() const { return done_; }
  const std::string& Line() const { return line_; }

 private:
  std::string line_;
  std::string pending_;      // a UTF-8 character still missing continuation bytes
  std::size_t pendingNeed_ = 0;
  bool afterZero_ = false;   // the next code is a scan code
  bool done_ = false;

  int EraseLastCharacter();
};

}  // namespace platform::input

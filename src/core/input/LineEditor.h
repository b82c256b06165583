#pragma once
// The console's line input: keys in, the line and its echo out. Backspace deletes the
// last character, Esc the whole line, Enter ends it; other control keys (and both
// codes of a two-code key) are ignored. At most 126 characters, however many bytes
// each takes in UTF-8; a character is taken, echoed and deleted whole, or not at all.

#include <cstdint>
#include <string>

namespace platform::input {

class LineEditor {
 public:
  static constexpr std::size_t MaxLength = 126;  // characters

  // What the console shows for one key: first erase that many characters before the
  // cursor, then write the text.
  struct Echo {
    int erase = 0;
    std::string text;
  };

  Echo Feed(std::uint8_t code);

  bool Done() const { return done_; }
  const std::string& Line() const { return line_; }  // UTF-8

 private:
  std::string line_;
  std::size_t characters_ = 0;
  std::string pending_;      // a UTF-8 character still missing continuation bytes
  std::size_t pendingNeed_ = 0;
  bool afterZero_ = false;   // the next code is a scan code
  bool done_ = false;

  int EraseLastCharacter();
  // Appends the character and echoes it, when the line has room for it.
  void Take(const std::string& character, Echo& echo);
};

}  // namespace platform::input

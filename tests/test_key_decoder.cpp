// The terminal key decoder: bytes in, PC key codes out.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machines/real/terminal/KeyDecoder.h"

namespace {

using platform::terminal::KeyDecoder;
using platform::terminal::KeyEvent;

// The codes a PC keyboard delivers for the bytes, with a flush at the end (nothing
// more came); replies are shown as "R".
std::string Decode(std::string_view bytes, bool lineFeedIsEnter = false) {
  KeyDecoder decoder(lineFeedIsEnter);
  std::vector<KeyEvent> events;
  for (char c : bytes) decoder.Feed(static_cast<std::uint8_t>(c), events);
  decoder.Flush(events);
  std::string codes;
  for (const KeyEvent& e : events) {
    if (!codes.empty()) codes += ' ';
    if (e.kind == KeyEvent::Kind::Reply) codes += "R";
    else if (e.key.kind == platform::input::KeyAction::Kind::Scan)
      codes += "0," + std::to_string(e.key.value);
    else codes += std::to_string(e.key.value);
  }
  return codes;
}

TEST(KeyDecoder, TranslatesTerminalBytesToPcCodes) {
  using namespace std::literals;
  struct Case {
    std::string_view bytes;
    const char* codes;
  } cases[] = {
      {"q"sv, "113"},
      {"Q"sv, "81"},
      {"\r"sv, "13"},
      {"\x7f"sv, "8"},
      {"\t"sv, "9"},
      {"\x1b"sv, "27"},  // a lone Esc
      {"\x1b\x1b"sv, "27 27"},
      {"\x1b[A\x1b[B\x1b[C\x1b[D"sv, "0,72 0,80 0,77 0,75"},
      {"\x1bOA\x1b[H\x1b[F"sv, "0,72 0,71 0,79"},
      {"\x1b[2~\x1b[3~\x1b[5~\x1b[6~\x1b[1~\x1b[4~"sv, "0,82 0,83 0,73 0,81 0,71 0,79"},
      {"\x1bOP\x1bOS\x1b[15~\x1b[21~\x1b[23~\x1b[24~"sv, "0,59 0,62 0,63 0,68 0,133 0,134"},
      {"\x1b[21;3~"sv, "0,113"},  // Alt+F10 reads as 0 then "q"
      {"\x1b[1;2P\x1b[21;2~\x1b[11;5~\x1b[21;5~\x1b[11;3~"sv, "0,84 0,93 0,94 0,103 0,104"},
      {"\x1b[1;5D\x1b[1;3A"sv, "0,115 0,152"},
      // Ctrl and Alt together: Alt wins, as on the PC (Ctrl+Alt+F10 quits).
      {"\x1b[21;7~\x1b[1;7D\x1b[1;8P"sv, "0,113 0,155 0,104"},
      {"\x1b[7~\x1b[8~"sv, "0,71 0,79"},  // rxvt's Home and End
      {"\x1b\x7f"sv, "0,14"},             // Alt+Backspace
      {"\x1b[[A\x1b[[E"sv, "0,59 0,63"},  // the Linux console's F1 and F5
      {"\x1bq\x1bp\x1b" "a\x1bl\x1bz\x1bm"sv, "0,16 0,25 0,30 0,38 0,44 0,50"},
      {"\x1bQ"sv, "0,16"},
      {"\x1b[999z" "a"sv, "97"},       // unknown: dropped whole, the next key kept
      {"\x1b[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18;19;20;21;22;23;24;25;26;27;28x" "b"sv, "98"},
      {"\x1b[12\x01" "c"sv, "1 99"},    // broken off by a control byte, which counts
      {"\x1b[<0;10;20M" "d"sv, "100"},  // a mouse report is no key
      {"\x1b[200~5\x1b[201~"sv, "53"},  // bracketed paste marks
      {"\x1b[?62;4c"sv, "R"},           // device attributes
      {"\x1b_Gi=1;OK\x1b\\x"sv, "R 120"},
      {"\x1b]11;rgb:0000/0000/0000\x07y"sv, "R 121"},
      {"\x1b[6;20;10t"sv, "R"},
      {"\x1b#"sv, ""},                  // no PC code
      {"\x1b\r"sv, "27 13"},
      {std::string_view("\0", 1), "0,3"},
      {"\xC3\xA9"sv, "195 169"},
  };
  for (const Case& c : cases) EXPECT_EQ(Decode(c.bytes), c.codes) << testing::PrintToString(std::string(c.bytes));
}

TEST(KeyDecoder, LineEndsFromAPipe) {
  EXPECT_EQ(Decode("1\n", false), "49 10");
  EXPECT_EQ(Decode("1\n", true), "49 13");
  EXPECT_EQ(Decode("1\r\n2\n", true), "49 13 50 13");
}

TEST(KeyDecoder, ASequenceSplitAcrossReadsStillDecodes) {
  KeyDecoder decoder;
  std::vector<KeyEvent> events;
  for (char c : std::string("\x1b[2")) decoder.Feed(static_cast<std::uint8_t>(c), events);
  EXPECT_TRUE(decoder.InSequence());
  decoder.Flush(events);  // however long the rest takes
  EXPECT_TRUE(events.empty());
  for (char c : std::string("1;3~")) decoder.Feed(static_cast<std::uint8_t>(c), events);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0], KeyEvent::Scan(113));
}

// A terminal's reply cut in two, its tail arriving long after its head (a flush
// between): still the one reply, and the "q" in the tail is no key. Cut anywhere after
// the opening that tells a reply from a key.
TEST(KeyDecoder, AReplysLateTailIsStillTheReply) {
  const std::string replies[] = {"\x1b[?62;4c", "\x1b_Gi=31;EINVAL:q\x1b\\", "\x1bP1$r2 q\x1b\\",
                                 "\x1bP>|qterm(1.0)\x1b\\", "\x1b]11;rgb:qqqq/0000/0000\x07", "\x1b[?1;2q"};
  for (const std::string& reply : replies) {
    for (std::size_t cut = 3; cut < reply.size(); ++cut) {
      SCOPED_TRACE(reply.substr(1) + " cut at " + std::to_string(cut));
      KeyDecoder decoder;
      std::vector<KeyEvent> events;
      for (char c : reply.substr(0, cut)) decoder.Feed(static_cast<std::uint8_t>(c), events);
      decoder.Flush(events);
      for (char c : reply.substr(cut) + "q") decoder.Feed(static_cast<std::uint8_t>(c), events);
      decoder.Flush(events);
      const std::vector<KeyEvent> expected{KeyEvent::Reply(reply), KeyEvent::Code('q')};
      EXPECT_EQ(events, expected);
    }
  }
}

// A sequence that never ends takes 4096 bytes at the most; then keys count again.
TEST(KeyDecoder, ASequenceNeverEndedGivesWayAtItsBound) {
  EXPECT_EQ(Decode("\x1b_G" + std::string(4093, 'x') + "q"), "113");
  EXPECT_EQ(Decode("\x1b_G" + std::string(4092, 'x') + "q"), "");
  EXPECT_EQ(Decode("\x1b[?" + std::string(4093, '1') + "5"), "53");  // ("q" would end it)
  EXPECT_EQ(Decode("\x1b[?" + std::string(4092, '1') + "5"), "");
}

TEST(KeyDecoder, AStringLeftOpenIsDroppedAtFlush) {
  // Alt+Shift+P looks like the start of a device control string.
  EXPECT_EQ(Decode("\x1bP"), "0,25");
  EXPECT_EQ(Decode("\x1bPxyz"), "");
}

}  // namespace

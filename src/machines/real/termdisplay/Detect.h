#pragma once
// Whether the terminal can show the picture in a mode, and how, decided from what the
// environment says about the terminal and what the terminal answered to our queries.
// Pure: the facts are gathered by Probe.h. The modes themselves are the display
// table's terminal entries (TermDisplay.h).

#include <string>
#include <string_view>
#include <vector>

namespace platform::termdisplay {

enum class Colors { True, Indexed256, Indexed16 };

// The block symbols the symbols mode draws with: quarters (2 × 2 a cell, which every
// font with block elements has), or sextants (2 × 3) as well; or none at all, where
// the locale's character set is not UTF-8: each cell a blank in one colour.
enum class Blocks { Quarters, Sextants, None };

// What the environment (TERM, COLORTERM, the terminal database) says.
struct Environment {
  bool kitty = false;       // a terminal known for the kitty graphics protocol
  bool kittyItself = false; // kitty itself, known to take frame edits
  bool sixel = false;
  bool trueColor = false;
  bool color256 = false;
  // Inside tmux or GNU screen (TMUX or STY set, or TERM of their kind): the names
  // above may be the outer terminal's, and the multiplexer acts on what it is sent.
  bool multiplexer = false;
  bool linuxConsole = false;  // TERM=linux
  bool xterm = false;         // XTERM_VERSION set: xterm, whose usual fonts lack the sextants
  bool utf8 = true;           // the locale's character set (LC_ALL, LC_CTYPE, LANG) is UTF-8
};

// True when TERM names a multiplexer's own terminal type (screen*, tmux*).
bool MultiplexerTerm(std::string_view term);

// Whether the kitty graphics query may be sent. Not to the Linux console, which
// would show it; not through a multiplexer, which takes such a sequence as a title
// (tmux: the pane's) or a status line (GNU screen), and shows no pixels anyway.
bool MayAskGraphics(const Environment& environment);

// What the terminal answered within the wait.
struct Answers {
  bool deviceAttributes = false;  // the DA1 reply came
  bool sixel = false;             // ... and lists attribute 4
  bool kitty = false;             // the graphics query was answered OK
  int cellWidth = 0, cellHeight = 0;      // CSI 16 t reply, pixels
  int windowWidth = 0, windowHeight = 0;  // CSI 14 t reply, pixels
};

// Reads the terminal's replies (whole sequences as KeyDecoder gives them) into Answers.
// Anything else among them is ignored.
Answers ReadAnswers(const std::vector<std::string>& replies);

// One reply: true when it was the primary device attributes (the last one asked for).
bool IsDeviceAttributes(std::string_view reply);

// How the picture is drawn on this terminal, whatever the mode.
struct Choice {
  Colors colors = Colors::Indexed256;
  bool frameEdits = false;  // kitty: changed rectangles as frame edits, else whole frames
  Blocks blocks = Blocks::Sextants;  // symbols mode
  bool operator==(const Choice&) const = default;
};

// The choice for this terminal: its colours, whether kitty takes frame edits, and the
// symbols: none outside ASCII unless the locale is UTF-8.
Choice Configure(const Environment& environment);

// Whether the terminal takes each mode. A terminal that answered the device attributes
// is judged by its answers (a multiplexer in between answers for itself); one that did
// not answer in time, or could not be asked, by the environment alone, where inside a
// multiplexer only symbols are sure to show. Symbols every terminal takes.
bool TakesKitty(const Environment& environment, const Answers& answers);
bool TakesSixels(const Environment& environment, const Answers& answers);

}  // namespace platform::termdisplay

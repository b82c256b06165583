#pragma once
// The terminal display's symbols mode, which every terminal takes, and where a pixel
// mode's picture does not fit: the picture as a grid of block symbols in colour
// (SymbolGrid.h), where the locale is not UTF-8 of blanks, with nothing outside ASCII.
// The screen's texts are laid over the symbols as characters. Only the cells whose
// look changed are sent (CellWriter.h).

#include <memory>

#include "machines/real/termdisplay/TermDisplay.h"

namespace platform::termdisplay {

// The mode, and its entry in the display table. Quarters is the same in quarter
// blocks wherever the terminal is, for a font that shows the sextants as boxes or
// gaps; after symbols in the table, so had only by name.
extern const TerminalMode SymbolsMode;
extern const TerminalMode QuartersMode;
std::unique_ptr<Display> OpenSymbols(bool named);
std::unique_ptr<Display> OpenQuarters(bool named);

}  // namespace platform::termdisplay

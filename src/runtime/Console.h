#pragma once
// The text console: the PC's text screen of 80 columns and 25 rows, written in the
// colours it had when the program started. Positions are 1-based (column, row).
//
// Every call here is one console statement: when it has done its work it checks the
// console's pending I/O result. A pending error ends the program with the run-time
// error report ("Runtime error NNN at SSSS:OOOO."), the exit code being the error
// number; the code location is that of the calling statement. After a write, a
// recorded Ctrl-Break is acted on: "^C" and a line end at the cursor, exit code 255.

#include <cstdint>
#include <source_location>
#include <string_view>

using CodeSite = std::source_location;

// Clears the screen; the cursor goes to (1, 1).
void ClrScr();

// Moves the cursor; a position outside 80 × 25 is ignored.
void GotoXY(int Column, int Row);

// Writes text at the cursor, which stays behind it; shows at once. At most 255
// characters are written (longer text is cut).
void Write(std::string_view Text, CodeSite Site = CodeSite::current());

// Writes text (possibly none), then ends the line: the cursor goes to column 1 of
// the next row.
void WriteLn(std::string_view Text = {}, CodeSite Site = CodeSite::current());

// Reads one integer from the console's input, taking new
// lines as needed (each typed with echo; Backspace, Esc, at most 126 characters),
// then discards the rest of the line it ended on. A run of characters that is not a
// number leaves error 106 pending and the program ends with its report.
// The value is the number's low 16 bits. Blocks until a line ends (or input does).
std::int16_t ReadLnInteger(CodeSite Site = CodeSite::current());

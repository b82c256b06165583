#pragma once
// For the machines and the runtime, not the program: the console service's cursor, its
// reset for a fresh run, and its ways of ending the program (a runtime error, Ctrl-Break).

#include <string_view>

#include "machine/Machine.h"

namespace platform::console {

// Cursor at (1, 1), no pending error (a fresh run).
void Reset();

// Where the console's cursor is: the one place that keeps it.
ConsoleCursor Cursor();

// Writes `message` and a line end at the cursor, ends the program with `exitCode`.
// For the platform's own last words (a runtime error, graphics never started).
[[noreturn]] void Fail(std::string_view message, int exitCode);

// Empties the keyboard buffer, writes "^C" and a line end at the cursor, ends the
// program with exit code 255.
[[noreturn]] void ActOnBreak();

}  // namespace platform::console

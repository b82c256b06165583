#pragma once
// For the machines and the runtime, not the program: the console service's reset for a
// fresh run, and its ways of ending the program (a runtime error, Ctrl-Break). The
// cursor and the cells are the machine's console grid.

#include <string_view>

#include "devices/Machine.h"

namespace platform::console {

// No pending error (a fresh run; a fresh machine's grid is blank, its cursor at (1, 1)).
void Reset();

// Writes `message` and a line end at the cursor, ends the program with `exitCode`.
// For the platform's own last words (a runtime error, graphics never started).
[[noreturn]] void Fail(std::string_view message, int exitCode);

// Empties the keyboard buffer, writes "^C" and a line end at the cursor, ends the
// program with exit code 255.
[[noreturn]] void ActOnBreak();

}  // namespace platform::console

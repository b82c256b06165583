#pragma once
// Internal to the platform: the console service's state and the Ctrl-Break action.

namespace platform::console {

// Cursor at (1, 1), no pending error (a fresh run).
void Reset();

// Empties the keyboard buffer, writes "^C" and a line end at the cursor, ends the
// program with exit code 255.
[[noreturn]] void ActOnBreak();

}  // namespace platform::console

#pragma once
// Ending the program. The terminal's modes are restored, the last picture stays.

// Never returns. The exit codes in use: 0 quit key, 1 graphics not started, 106 bad
// entry, 255 Ctrl-Break.
[[noreturn]] void Halt(int ExitCode);

#pragma once
// Ending the program. The terminal's modes are restored, the last picture stays.
//
// The exit codes: 0 the quit key; 1 graphics not started; 101 the console's output
// could not be written; 106 a bad entry at the prompt; 255 Ctrl-Break; and, set by the
// machine rather than the program, 1 the display lost, 2 a bad option or variable
// (before anything starts), 101 the terminal the console writes to gone (hung up) while
// the program waits, and 128 + N when signal N ended the run.

// Never returns.
[[noreturn]] void Halt(int ExitCode);

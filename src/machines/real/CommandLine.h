#pragma once
// The native program's two options. Every other argument is ignored, as the PC
// program ignored its command line.

namespace platform {

// With --help (a short usage) or --version (`radarscope 1.x.y`) among the arguments,
// the first of them found, prints the answer and ends the process with exit code 0
// (101 when standard output cannot be written), before any device is started.
// Otherwise returns.
void AnswerCommandLine(int argc, char** argv);

}  // namespace platform

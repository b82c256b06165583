#pragma once
// The terminal the program was started from: its modes, its output, its input bytes
// and the signals that come through it. Raw mode is set in one place (Start) and
// undone in one place (Restore).

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform::terminal {

// Called once at start-up, before any other descriptor is opened: a closed standard
// input, output or error keeps its number taken (closed as it was, but no later
// descriptor lands there); then notes what standard input and output are, saves the
// terminal's modes and sets raw mode (no echo, no line editing, signals kept),
// installs the signal handlers (each only sets a flag). The signals that come from
// outside are blocked from then on, and let in only while the program sleeps here
// (WaitForInput, a Write that waits) or looks for them (TakeSignals): one that comes
// between a look at the flags and a sleep wakes that sleep.
void Start();

// Undoes Start(): the modes put back (as Restore does), the output opened apart
// closed, the signals that came meanwhile dropped, the signals' dispositions and the
// mask put back as Start() found them, every flag cleared. Start() may then begin
// afresh (a test does, in the same process). Does nothing when not started. The
// reader's state is not touched here: End() (Reader.h) does both.
void Stop();

// Puts the terminal's modes back as they were and shows the cursor; the rest of a frame
// still on its way is dropped. Safe to call more than once, and from a signal handler.
void Restore();

// Raw mode again after a Restore (resuming after Ctrl+Z).
void Resume();

bool InputIsTerminal();
bool OutputIsTerminal();

// After an error, where standard input and output are a terminal (not started here, or
// ended): a prompt under the last line (on a line of its own unless `freshLine`), then
// a wait for Enter (or the terminal's end, or a signal, which end the process as they
// would any other). What was typed before it does not count.
void HoldForEnter(bool freshLine);

// Writes all of the text to standard output, in one call where it can, after what is
// left of a frame on its way (WriteFrame), waiting while the terminal does not read.
// False when the output failed (closed, a broken pipe, the terminal gone), or when an
// ending signal came: then nothing more waits, and the rest is given up. Once Ctrl-C
// has come (the run ends at its next key read or console write), or the modes are
// restored (Restore, until Resume), it does not wait either: what the terminal does not
// take at once is dropped, and the text counts as written.
bool Write(std::string_view text);

// Starts a frame (a whole picture's update) on its way without waiting: what the
// terminal does not take at once is kept, and sent as it reads (by the waits here, and
// SendPending), before anything else is written. False, with nothing written, while
// an earlier frame is still on its way: the caller drops this one, and draws what it
// changed with a later one.
bool WriteFrame(std::string_view frame);
bool FramePending();
// The output has failed for good: a write failed (closed, a broken pipe, the terminal
// hung up; not one that only waits for a terminal that does not read), or the terminal
// it writes to hung up, as its input said (standard input the same terminal, its
// reads ended with the hang-up). Whatever is written from then on is lost. It stays
// so until Stop().
bool OutputGone();
// Sends what the terminal takes of a frame on its way, without waiting.
void SendPending();
// Waits up to `waitUs` microseconds (a signal ends it) for a frame on its way to be
// taken whole; true when none is left.
bool FinishFrame(std::int64_t waitUs);

// What a wait saw as it ended: which of what it watched had nothing to read. A wait
// that a signal cut short, or one that did not watch the input, knows nothing.
struct Wake {
  bool inputQuiet = false;
  bool otherQuiet = false;
};

// Waits until input can be read, a signal arrives, or the time passes (microseconds;
// negative: no limit); with `otherFd` (not -1), also until that can be read. A frame
// on its way is sent on meanwhile, as the terminal takes it. Once
// the input has ended, or when `watchInput` is false, only a signal, the other or the
// time ends the wait. The signals that came are let in by then.
Wake WaitForInput(std::int64_t timeoutUs, bool watchInput = true, int otherFd = -1);

// Reads what input is there without waiting; 0 when none. After the input's end
// (end of file, the terminal hung up) InputEnded() is true and this returns 0.
std::size_t ReadInput(std::uint8_t* buffer, std::size_t size);
bool InputEnded();

// Lets in the signals that have come meanwhile, without waiting.
void TakeSignals();

// The first signal that asked the program to end (SIGTERM, SIGHUP, SIGQUIT, and every
// other whose default is to end the process), or 0.
int EndingSignal();
// Ctrl+Z was pressed and the program has not stopped for it yet.
bool SuspendRequested();
// Stops the program as Ctrl+Z asked, with the terminal's modes restored meanwhile;
// returns once it is continued, in raw mode again.
void StopForSuspend();
// The terminal was resized since the last call.
bool TakeResized();

}  // namespace platform::terminal

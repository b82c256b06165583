#pragma once
// The one reader of the terminal's input. It owns the key decoder: the keys it decodes
// go into the keyboard buffer, the terminal's replies to queries go to whoever waits
// for them (and are dropped when no one does). A sequence cut off at the end of one
// read is continued by the next.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "machines/real/terminal/Terminal.h"

namespace platform::terminal {

// Ends the terminal's use, all of it: the reader forgets what it held (a sequence cut
// off, a reply still due, whether Enter is "\r" or "\n"), and Stop() undoes Start().
// A fresh run in the same process calls it, then Start() again.
void End();

// Reads what the terminal has sent, without waiting, except that a lone Esc waits
// 30 ms for the rest of its sequence before it counts as the Esc key. Takes what is
// there as it comes, up to 64 KiB a call (so that endless input gives way to the
// signals between two calls): keys that find the keyboard buffer full are dropped, as
// on the PC, so nothing typed waits in the terminal behind a long paste. `inputQuiet`:
// a wait has just seen that the terminal has sent nothing, and the input is not looked
// at again.
void ReadKeys(bool inputQuiet = false);

// Sleeps until keys can be read, a signal comes, `otherFd` (not -1) can be read, or
// the time passes (microseconds; negative: no limit). While the keyboard buffer is
// full the input does not wake it, but it lasts at most 20 ms.
Wake WaitForKeys(std::int64_t timeoutUs, int otherFd = -1);

// Right after a query is written: reads until a reply that `isLast` accepts has
// come, or `waitUs` microseconds have passed, or the input has ended. Keys typed
// meanwhile go into the keyboard buffer (or are dropped when it is full). Returns the
// replies that came, in order. When the last one has not come, it is taken as on its
// way for two seconds more: a lone Esc meanwhile waits to be its head rather than the
// Esc key.
std::vector<std::string> AwaitReplies(bool (*isLast)(std::string_view reply), std::int64_t waitUs);

}  // namespace platform::terminal

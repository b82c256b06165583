#pragma once
// The keyboard buffer, bounded like the PC's (a key that finds it full is dropped),
// and the Ctrl-Break flag. Key sources put their key actions in with Put.

#include <cstddef>
#include <cstdint>

#include "core/input/KeyPress.h"

namespace platform::keys {

// An ordinary key: one code.
void Push(std::uint8_t code);
// A function, cursor, editing or Alt key: 0, then its scan code.
void PushScan(std::uint8_t scan);
// A key action as a key source got it: a code, a scan code or Ctrl-Break. False for
// any other kind (nothing for the buffer).
bool Put(const input::KeyAction& action);

bool Empty();
// How many more codes the buffer takes before it is full.
std::size_t Room();
std::uint8_t Pop();  // the buffer must not be empty
void Clear();

// Ctrl-Break: async-signal-safe; the next key read or console write acts on it.
void RecordBreak();
bool BreakPending();
void ClearBreak();

}  // namespace platform::keys

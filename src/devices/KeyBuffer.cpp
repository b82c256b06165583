#include "devices/KeyBuffer.h"

#include <csignal>
#include <deque>

namespace platform::keys {
namespace {

// Like the PC's, the buffer is bounded: a key that finds it full is dropped.
constexpr std::size_t Capacity = 4096;

std::deque<std::uint8_t> buffer;
volatile std::sig_atomic_t breakRecorded = 0;

}  // namespace

void Push(std::uint8_t code) {
  if (buffer.size() < Capacity) buffer.push_back(code);
}

void PushScan(std::uint8_t scan) {
  if (buffer.size() + 2 <= Capacity) {
    buffer.push_back(0);
    buffer.push_back(scan);
  }
}

bool Put(const input::KeyAction& action) {
  switch (action.kind) {
    case input::KeyAction::Kind::Code: Push(action.value); return true;
    case input::KeyAction::Kind::Scan: PushScan(action.value); return true;
    case input::KeyAction::Kind::Break: RecordBreak(); return true;
    case input::KeyAction::Kind::ToggleFullscreen:
    case input::KeyAction::Kind::SavePicture:
    case input::KeyAction::Kind::None: break;
  }
  return false;
}

bool Empty() { return buffer.empty(); }

std::size_t Room() { return Capacity - buffer.size(); }

std::uint8_t Pop() {
  const std::uint8_t code = buffer.front();
  buffer.pop_front();
  return code;
}

void Clear() { buffer.clear(); }

void RecordBreak() { breakRecorded = 1; }
bool BreakPending() { return breakRecorded != 0; }
void ClearBreak() { breakRecorded = 0; }

}  // namespace platform::keys

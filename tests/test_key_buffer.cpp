// The keyboard buffer at its edge: a two-code key is taken whole or not at all, so a
// full buffer never holds a lone 0 that would pair with whatever key comes next.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "devices/KeyBuffer.h"

namespace keys = platform::keys;

namespace {

void FillLeaving(std::size_t room) {
  keys::Clear();
  while (keys::Room() > room) keys::Push('a');
}

std::vector<std::uint8_t> DrainTail(std::size_t count) {
  std::vector<std::uint8_t> all;
  while (!keys::Empty()) all.push_back(keys::Pop());
  return {all.end() - static_cast<std::ptrdiff_t>(std::min(count, all.size())), all.end()};
}

}  // namespace

TEST(KeyBuffer, TwoCodeKeyIsNeverSplitAtTheEdge) {
  struct Case {
    const char* name;
    std::size_t room;
    std::vector<std::uint8_t> tail;  // the last codes after PushScan(16) and Push('q')
  };
  const Case cases[] = {
      {"room for both codes and the q", 3, {'a', 0, 16, 'q'}},
      {"room for both codes only", 2, {'a', 'a', 0, 16}},
      {"room for one code: the scan key is dropped whole, q fits", 1, {'a', 'a', 'a', 'q'}},
      {"full: both dropped", 0, {'a', 'a', 'a', 'a'}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FillLeaving(c.room);
    keys::PushScan(16);
    keys::Push('q');
    EXPECT_EQ(keys::Room(), 0u);
    EXPECT_EQ(DrainTail(4), c.tail);
  }
  keys::Clear();
}

// What a window or the page got reaches the buffer as it would have been pushed: one
// code, 0 and the scan code, the Ctrl-Break flag; the fullscreen key and a press that
// means nothing leave it alone.
TEST(KeyBuffer, PutTakesKeyActions) {
  using Kind = platform::input::KeyAction::Kind;
  struct Case {
    const char* name;
    platform::input::KeyAction action;
    bool taken;
    std::vector<std::uint8_t> codes;
    bool ctrlBreak;
  };
  const Case cases[] = {
      {"a code", {Kind::Code, 'q'}, true, {'q'}, false},
      {"a scan code", {Kind::Scan, 59}, true, {0, 59}, false},
      {"Ctrl-Break", {Kind::Break}, true, {}, true},
      {"the fullscreen key", {Kind::ToggleFullscreen}, false, {}, false},
      {"nothing", {Kind::None, 'x'}, false, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    keys::Clear();
    keys::ClearBreak();
    EXPECT_EQ(keys::Put(c.action), c.taken);
    EXPECT_EQ(DrainTail(4), c.codes);
    EXPECT_EQ(keys::BreakPending(), c.ctrlBreak);
  }
  keys::ClearBreak();
}

#include "machines/sim/SimMachine.h"

#include "devices/KeyBuffer.h"
#include "present/Presenter.h"
#include "runtime/CurrentMachine.h"

#include <algorithm>
#include <chrono>

namespace platform::sim {
namespace {

class NullDisplay final : public platform::Display {
 public:
  void Show(const std::uint8_t*, const raster::RowSpans&, const raster::TextLog&) override {}
  int FramesPerSecond() const override { return 60; }
};

}  // namespace

SimMachine::SimMachine(platform::LocalTime start) : start_(start) {}

void SimMachine::Type(std::uint64_t atMs, std::string_view text) {
  ScriptedInput input{atMs, {}, false};
  for (char c : text) input.codes.push_back(static_cast<std::uint8_t>(c));
  script_.push_back(std::move(input));
  std::stable_sort(script_.begin(), script_.end(),
                   [](const ScriptedInput& a, const ScriptedInput& b) { return a.atMs < b.atMs; });
}

void SimMachine::Scan(std::uint64_t atMs, std::uint8_t scan) {
  Type(atMs, std::string{'\0', static_cast<char>(scan)});
}

void SimMachine::Break(std::uint64_t atMs) {
  Type(atMs, {});
  for (auto& input : script_)
    if (input.atMs == atMs && input.codes.empty()) input.ctrlBreak = true;
}

void SimMachine::DeliverDue(std::uint64_t upToMs) {
  while (!script_.empty() && script_.front().atMs <= upToMs) {
    const ScriptedInput& input = script_.front();
    for (std::uint8_t code : input.codes) platform::keys::Put({platform::input::KeyAction::Kind::Code, code});
    if (input.ctrlBreak) platform::keys::Put({platform::input::KeyAction::Kind::Break});
    script_.pop_front();
  }
}

std::string SimMachine::Row(int row) const {
  if (row < 1 || row > platform::ConsoleGrid::Rows) return {};
  std::string line;
  for (int column = 1; column <= platform::ConsoleGrid::Columns; ++column) {
    const std::string& cell = Console().Cell(column, row);
    line += static_cast<unsigned char>(cell[0]) < 0x80 ? cell[0] : '?';
  }
  return line;
}

void SimMachine::Pause(std::uint16_t milliseconds) {
  const std::uint64_t deadlineMs = nowMs_ + milliseconds;
  ++pauses_;
  Deliver(nowMs_);
  if (onPause_ && nowMs_ >= quietUntilMs_) onPause_(nowMs_);
  if (deadlineMs > stopAtMs_) {
    nowMs_ = stopAtMs_;
    throw OutOfTime{};
  }
  GaveTime(milliseconds > 0);
  nowMs_ = std::max(nowMs_, deadlineMs);
  Deliver(nowMs_);
  platform::presenter::PresentIfDue(nowMs_);
}

void SimMachine::GiveTime() {
  GaveTime(false);
  Deliver(nowMs_);
  if (onPoll_) onPoll_(nowMs_);
  platform::presenter::PresentIfDue(nowMs_);
}

bool SimMachine::WaitForKey() {
  Deliver(nowMs_);
  if (!platform::keys::Empty() || platform::keys::BreakPending()) return true;
  if (script_.empty()) return false;
  if (script_.front().atMs > stopAtMs_) {
    nowMs_ = stopAtMs_;
    throw OutOfTime{};
  }
  GaveTime(script_.front().atMs > nowMs_);
  nowMs_ = std::max(nowMs_, script_.front().atMs);
  Deliver(nowMs_);
  return true;
}

platform::LocalTime SimMachine::Now() {
  using namespace std::chrono;
  const sys_days startDay = year_month_day{year{start_.year}, month{static_cast<unsigned>(start_.month)},
                                           day{static_cast<unsigned>(start_.day)}};
  const milliseconds startOfDay = hours{start_.hour} + minutes{start_.minute} + seconds{start_.second} +
                                  milliseconds{start_.hundredths * 10};
  const sys_time<milliseconds> now = startDay + startOfDay + milliseconds{clockFrozen_ ? 0 : nowMs_};
  const sys_days today = floor<days>(now);
  const year_month_day date{today};
  const hh_mm_ss<milliseconds> time{now - today};
  return {static_cast<int>(date.year()),
          static_cast<int>(static_cast<unsigned>(date.month())),
          static_cast<int>(static_cast<unsigned>(date.day())),
          static_cast<int>(weekday{today}.c_encoding()),
          static_cast<int>(time.hours().count()),
          static_cast<int>(time.minutes().count()),
          static_cast<int>(time.seconds().count()),
          static_cast<int>(time.subseconds().count() / 10)};
}

void SimMachine::SpeakerOn(std::uint16_t hertz) { tones_.push_back({nowMs_, hertz}); }

void SimMachine::SpeakerOff() { tones_.push_back({nowMs_, 0}); }

std::unique_ptr<platform::Display> SimMachine::OpenDisplay() {
  if (!displayAvailable_) return nullptr;
  if (display_) return std::move(display_);
  return std::make_unique<NullDisplay>();
}

void* SimMachine::Allocate(std::uint16_t bytes) {
  ++allocations_;
  if (!memoryAvailable_) return nullptr;
  blocks_.push_back(std::make_unique<std::uint8_t[]>(bytes));
  return blocks_.back().get();
}

void SimMachine::End(int exitCode) { throw Ended{exitCode}; }

SimMachine& Install(platform::LocalTime start) {
  auto machine = std::make_unique<SimMachine>(start);
  SimMachine& installed = *machine;
  platform::InstallMachine(std::move(machine));
  return installed;
}

RunResult Run(void (*program)()) {
  try {
    program();
  } catch (const Ended& ended) {
    return {ended.exitCode, false, false};
  } catch (const OutOfTime&) {
    return {-1, true, false};
  } catch (const TimeStandsStill&) {
    return {-1, false, true};
  }
  return {0, false, false};
}

}  // namespace platform::sim

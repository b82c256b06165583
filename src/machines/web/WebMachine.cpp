#include "machines/web/WebMachine.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "core/input/KeyPress.h"
#include "devices/KeyBuffer.h"
#include "devices/PauseLoop.h"
#include "devices/RestingSpeaker.h"
#include "devices/SpeakerDriver.h"
#include "machines/web/Page.h"
#include "machines/web/PageSpeaker.h"
#include "machines/web/WebDisplay.h"
#include "present/Presenter.h"

namespace platform::web {
namespace {

// The most work between two hand-overs to the browser, so that the page gets what
// changed and the keys come in every frame even when no pause sleeps (pacing unit 0).
constexpr double SliceMs = 8;
// The pauses are counted on one clock, each from the end of the one before it, so
// that neither the browser's clock (whole milliseconds in some browsers) nor the
// hand-overs between pauses add to the program's time. The wall clock may run up to
// this much past a pause's end (the browser's timers wake a few milliseconds late);
// more than that means the tab was hidden or the machine stalled, and the run goes on
// from now at its pace instead of catching up.
constexpr std::int64_t MaxDebtUs = 20000;

// WebPollCount's count (WebMachine.h).
std::uint32_t polls = 0;

// The displays graphics start tries: the page's canvas.
constexpr DisplayDriver displayDrivers[] = {{"canvas", OpenPageDisplay}};

// The speakers start-up tries, in order.
constexpr SpeakerDriver speakerDrivers[] = {PageSpeaker, audio::Silent};

class WebMachine final : public Machine, private PauseLoop::Host {
 public:
  WebMachine() : speaker_(*OpenSpeaker(speakerDrivers)) { ShowConsole(); }

  std::uint64_t NowMs() override { return pause_.NowMs(); }

  void Pause(std::uint16_t milliseconds) override { pause_.Pause(milliseconds); }

  // The sweep polls the keys every step: one look at the page's clock a poll.
  void GiveTime() override {
    ++polls;
    const double now = page::NowMs();
    PresentIfDue(now);
    if (now - lastHandOverMs_ >= SliceMs) HandOver(0);
  }

  bool WaitForKey() override {
    for (;;) {
      PresentIfDue();
      if (!keys::Empty() || keys::BreakPending()) return true;
      const std::uint64_t next = presenter::NextFrameMs();
      HandOver(next == UINT64_MAX ? -1 : std::max(0.0, static_cast<double>(next) - page::NowMs()));
    }
  }

  LocalTime Now() override {
    int f[8];
    page::LocalTime(static_cast<double>(pause_.AheadUs()) / 1000, f);
    return {f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7]};
  }

  void SpeakerOn(std::uint16_t hertz) override {
    pause_.CatchUp();
    speaker_.Tone(hertz, WallUs());
  }
  void SpeakerOff() override {
    pause_.CatchUp();
    speaker_.Off(WallUs());
  }

  // A move of the cursor first hands the page the rows as they stand, so that a line
  // written over in place (the dial-up's) is shown, and heard by a screen reader, even
  // where no pause hands control over before it is written over (at code 0).
  bool ConsoleMoveTo(ConsoleCursor, ConsoleCursor) override {
    ShowConsole();
    return true;
  }

  std::unique_ptr<Display> OpenDisplay() override { return platform::OpenDisplay(displayDrivers, ""); }

  void* Allocate(std::uint16_t bytes) override { return std::calloc(bytes, 1); }

  [[noreturn]] void End(int exitCode) override {
    // The last picture is shown whole before the page says the run is over.
    while (presenter::Active() && presenter::NextFrameMs() != UINT64_MAX) {
      HandOver(std::max(0.0, static_cast<double>(presenter::NextFrameMs()) - page::NowMs()));
      PresentIfDue();
    }
    ShowConsole();
    speaker_.Close();
    page::Ended(exitCode);
    page::Stop();
  }

 private:
  // PauseLoop::Host: the page's clock, in microseconds; the presenter looked after by
  // it between hand-overs.
  std::int64_t WallUs() override { return static_cast<std::int64_t>(page::NowMs() * 1000); }
  std::int64_t FrameDueUs() override { return static_cast<std::int64_t>(presenter::FrameDueMs()) * 1000; }
  void Look(std::int64_t nowUs) override { PresentIfDue(static_cast<double>(nowUs) / 1000); }
  // Hands over to the browser until its clock reaches `targetUs`, or the next frame is
  // due if that comes first. A second of silence lets the page's audio rest; the next
  // tone wakes it.
  void Sleep(std::int64_t targetUs, std::int64_t nowUs) override {
    std::int64_t until = std::min(targetUs, speaker_.Idle(nowUs));
    const std::uint64_t next = presenter::NextFrameMs();
    if (next != UINT64_MAX) until = std::min(until, static_cast<std::int64_t>(next) * 1000);
    HandOver(static_cast<double>(std::max<std::int64_t>(until - nowUs, 0)) / 1000);
  }

  // Presents by the page's clock (the program's may be ahead).
  void PresentIfDue(double nowMs = page::NowMs()) {
    presenter::PresentIfDue(static_cast<std::uint64_t>(nowMs));
  }

  // Hands the console's changed rows and its cursor to the page, which gets them when
  // the program hands control over.
  void ShowConsole() {
    ConsoleGrid& console = Console();
    for (int row = 1; row <= ConsoleGrid::Rows; ++row)
      if (console.TakeChanged(row)) page::SetConsoleRow(row, console.Row(row).c_str());
    if (console.Cursor() != shownCursor_) page::SetCursor(console.Cursor().column, console.Cursor().row);
    shownCursor_ = console.Cursor();
  }

  void HandOver(double ms) {
    ShowConsole();
    page::Wait(ms);
    lastHandOverMs_ = page::NowMs();
  }

  audio::RestingSpeaker speaker_;
  ConsoleCursor shownCursor_{0, 0};
  PauseLoop pause_{*this, PauseClock{MaxDebtUs, true, true}};
  double lastHandOverMs_ = 0;
};

}  // namespace

std::unique_ptr<Machine> StartWebMachine() { return std::make_unique<WebMachine>(); }

}  // namespace platform::web

namespace {
char keyBuffer[80];
}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE std::uint32_t WebPollCount() { return platform::web::polls; }

// Where the page writes the key codes of the character a key press types, ending in a
// 0 byte.
extern "C" EMSCRIPTEN_KEEPALIVE char* WebKeyBuffer() { return keyBuffer; }
extern "C" EMSCRIPTEN_KEEPALIVE int WebKeyBufferSize() { return sizeof keyBuffer; }

// A key press as the page's key table gave it: the action's kind and value, then the
// character's codes. Returns 1 when it put something into the keyboard buffer.
extern "C" EMSCRIPTEN_KEEPALIVE int WebPutKey(int kind, int value, const char* text) {
  const platform::input::KeyAction action{static_cast<platform::input::KeyAction::Kind>(kind),
                                          static_cast<std::uint8_t>(value)};
  if (platform::keys::Put(action)) return 1;
  for (const char* c = text; *c != 0; ++c)
    platform::keys::Put({platform::input::KeyAction::Kind::Code, static_cast<std::uint8_t>(*c)});
  return *text != 0 ? 1 : 0;
}

// The canvas covers `width` × `height` device pixels now.
extern "C" EMSCRIPTEN_KEEPALIVE void WebShowAt(int width, int height) {
  platform::web::ShowAt(width, height);
}

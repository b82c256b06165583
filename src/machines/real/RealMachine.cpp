#include "machines/real/RealMachine.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <string>

#include "machine/KeyBuffer.h"
#include "machine/Monotonic.h"
#include "machine/PauseLoop.h"
#include "machine/RestingSpeaker.h"
#include "machines/real/audio/Audio.h"
#include "machines/real/sdl/Sdl.h"
#include "machines/real/termdisplay/Kitty.h"
#include "machines/real/termdisplay/Sixel.h"
#include "machines/real/termdisplay/Symbols.h"
#include "machines/real/terminal/Reader.h"
#include "machines/real/terminal/Terminal.h"
#include "machines/real/window/Window.h"
#include "present/Presenter.h"

namespace platform {
namespace {

// The most oversleep carried into the next pause.
constexpr std::int64_t MaxDebtUs = 100000;
// When the program only gives time (a key poll), the machine looks at its input and
// display at most this often: at code 0 the sweep polls the keyboard a million times a
// second, and a look costs a few system calls.
constexpr std::int64_t LookIntervalUs = 1000;

// The displays graphics start tries, in order; RADARSCOPE_DISPLAY names one to try
// first.
constexpr DisplayDriver displayDrivers[] = {
    {"window", window::Open},
    {"kitty", termdisplay::OpenKitty},
    {"sixel", termdisplay::OpenSixel},
    {"symbols", termdisplay::OpenSymbols},
    {"quarters", termdisplay::OpenQuarters},
};

// The speakers start-up tries, in order.
constexpr SpeakerDriver speakerDrivers[] = {audio::SdlSpeaker, audio::Silent};

class RealMachine final : public Machine, private PauseLoop::Host {
 public:
  RealMachine() : speaker_(OpenSpeaker(speakerDrivers)) {}

  bool ConsoleClear() override {
    if (!terminal::OutputIsTerminal()) return true;
    return Send("\x1b[H\x1b[2J");
  }

  bool ConsoleMoveTo(ConsoleCursor from, ConsoleCursor to) override {
    // A file or pipe gets the text in reading order: a new row starts a new line.
    if (!terminal::OutputIsTerminal()) return Send(to.row != from.row ? "\n" : "\r");
    return Send("\x1b[" + std::to_string(to.row) + ";" + std::to_string(to.column) + "H");
  }

  // The terminal's own cursor stands where the console's is.
  bool ConsoleWrite(std::string_view text, ConsoleCursor) override {
    if (Display* display = presenter::Active()) display->ReleaseConsole();
    return Send(text);
  }

  bool ConsoleLineEnd(ConsoleCursor) override {
    if (Display* display = presenter::Active()) display->ReleaseConsole();
    return Send(terminal::OutputIsTerminal() ? "\r\n" : "\n");
  }

  std::uint64_t NowMs() override { return pause_.NowMs(); }

  void Pause(std::uint16_t milliseconds) override { pause_.Pause(milliseconds); }

  void GiveTime() override { LookNowAndThen(); }

  bool WaitForKey() override {
    Service();
    for (;;) {
      if (!keys::Empty() || keys::BreakPending()) return true;
      if (terminal::InputEnded() && !presenter::Active()) return false;
      const terminal::Wake wake = WaitForEvents(-1);
      Service(&wake);
    }
  }

  LocalTime Now() override {
    // The time of day at the program's time, which may be ahead of the wall clock.
    const std::int64_t aheadUs = pause_.AheadUs();
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    now.tv_nsec += static_cast<long>(aheadUs % 1000000) * 1000;
    now.tv_sec += static_cast<std::time_t>(aheadUs / 1000000 + now.tv_nsec / 1000000000);
    now.tv_nsec %= 1000000000;
    tm local{};
    localtime_r(&now.tv_sec, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_wday,
            local.tm_hour,        local.tm_min,     local.tm_sec,  static_cast<int>(now.tv_nsec / 10000000)};
  }

  void SpeakerOn(std::uint16_t hertz) override {
    pause_.CatchUp();
    speaker_.Tone(hertz, MonotonicUs());
  }

  void SpeakerOff() override {
    pause_.CatchUp();
    speaker_.Off(MonotonicUs());
  }

  std::unique_ptr<Display> OpenDisplay() override {
    const char* wanted = std::getenv("RADARSCOPE_DISPLAY");
    return platform::OpenDisplay(displayDrivers, wanted ? wanted : "");
  }

  void* Allocate(std::uint16_t bytes) override { return std::calloc(bytes, 1); }

  [[noreturn]] void End(int exitCode) override {
    // The cleanup list: the terminal first, then sound, then the window.
    terminal::Restore();
    speaker_.Close();
    presenter::Attach(nullptr);
    sdl::Stop();
    std::_Exit(exitCode);
  }

 private:
  // Ends the program when a signal asked it to.
  void EndIfAsked() {
    if (const int signal = terminal::EndingSignal()) End(128 + signal);
  }

  // What the signal handlers asked for: the end, or a stop (Ctrl+Z).
  void ActOnFlags() {
    EndIfAsked();
    if (terminal::SuspendRequested()) Suspend();
  }

  // Console output: a write cut short by an ending signal (or failed by one, as
  // SIGXFSZ fails it) ends the program for that signal.
  bool Send(std::string_view text) {
    pause_.CatchUp();
    if (terminal::Write(text)) return true;
    terminal::TakeSignals();
    EndIfAsked();
    return false;
  }

  // Gathers keys (the terminal's and the display's), looks at the signals, keeps the
  // display alive. Right after a wait (`wake`), which let the signals in, only what it
  // did not see quiet is read.
  void Service(const terminal::Wake* wake = nullptr) {
    if (wake == nullptr) terminal::TakeSignals();
    ActOnFlags();
    terminal::ReadKeys(wake != nullptr && wake->inputQuiet);
    lastLookUs_ = MonotonicUs();
    speaker_.Idle(lastLookUs_);
    if (EventSource* events = DisplayEvents())
      for (const input::KeyAction& action : events->Pump(wake != nullptr && wake->otherQuiet))
        keys::Put(action);
    presenter::PresentIfDue(static_cast<std::uint64_t>(lastLookUs_ / 1000));
  }

  // The signals every time (a flag each), the rest once in LookIntervalUs.
  void LookNowAndThen() {
    if (terminal::EndingSignal() == 0 && !terminal::SuspendRequested() &&
        MonotonicUs() - lastLookUs_ < LookIntervalUs)
      return;
    Service();
  }

  // PauseLoop::Host: the monotonic clock; only the flags between sleeps, as the sleep
  // itself watches the input and the display, and lets in the signals, so it ends at
  // once for what came meanwhile.
  std::int64_t WallUs() override { return MonotonicUs(); }
  std::int64_t FrameDueUs() override { return static_cast<std::int64_t>(presenter::FrameDueMs()) * 1000; }
  void Look(std::int64_t) override { ActOnFlags(); }
  void Sleep(std::int64_t targetUs, std::int64_t) override {
    const terminal::Wake wake = WaitForEvents(std::max<std::int64_t>(targetUs - MonotonicUs(), 0));
    Service(&wake);
  }

  void Suspend() {
    speaker_.Suspend();
    if (Display* display = presenter::Active()) display->Suspend();
    terminal::StopForSuspend();
    if (Display* display = presenter::Active()) display->Resume();
    speaker_.Resume();
  }

  // Sleeps up to `limitUs` (negative: no limit), waking for input, signals, the
  // display's events and its next frame, and when the silent speaker is to rest.
  terminal::Wake WaitForEvents(std::int64_t limitUs) {
    std::int64_t wait = limitUs;
    auto cap = [&wait](std::int64_t us) { wait = wait < 0 ? us : std::min(wait, us); };
    const std::int64_t now = MonotonicUs();
    const std::int64_t rest = speaker_.Idle(now);
    if (rest != INT64_MAX) cap(std::max<std::int64_t>(rest - now, 0));
    int displayFd = -1;
    if (EventSource* events = DisplayEvents()) {
      displayFd = events->Fd();
      if (events->MaxSleepMs() >= 0) cap(std::int64_t{events->MaxSleepMs()} * 1000);
    }
    const std::uint64_t next = presenter::NextFrameMs();
    if (next != UINT64_MAX) {
      const std::int64_t untilFrame = static_cast<std::int64_t>(next) * 1000 - now;
      cap(std::max<std::int64_t>(untilFrame, 0));
    }
    return terminal::WaitForKeys(wait, displayFd);
  }

  static EventSource* DisplayEvents() {
    Display* display = presenter::Active();
    return display != nullptr ? display->Events() : nullptr;
  }

  PauseLoop pause_{*this, PauseClock{MaxDebtUs}};
  std::int64_t lastLookUs_ = 0;
  audio::RestingSpeaker speaker_;
};

}  // namespace

std::unique_ptr<Machine> StartRealMachine() {
  terminal::Start();
  return std::make_unique<RealMachine>();
}

}  // namespace platform

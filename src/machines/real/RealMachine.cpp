#include "machines/real/RealMachine.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "core/png/Png.h"
#include "devices/KeyBuffer.h"
#include "devices/Monotonic.h"
#include "devices/PauseLoop.h"
#include "devices/RestingSpeaker.h"
#include "machines/real/Devices.h"
#include "machines/real/sdl/Sdl.h"
#include "machines/real/termdisplay/CellWriter.h"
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
// A display lost during the run (its server gone, or not answering for seconds) ends it
// with this, as graphics that cannot start do.
constexpr int LostDisplayExit = 1;
// The terminal the console writes to gone (hung up) while no display is up, seen at the
// prompt or in a pause before any write failed: the run ends as a console write that
// fails ends it, with runtime error 101's exit code (its report would go to the
// terminal that is gone).
constexpr int ConsoleLostExit = 101;
// At the end, how long a terminal that is still taking the last frame is waited for.
constexpr std::int64_t FinishFrameUs = 100000;

class RealMachine final : public Machine, private PauseLoop::Host {
 public:
  RealMachine(const settings::Settings& settings, const SpeakerDriver& speaker, int ownStderr)
      : settings_(settings), ownStderr_(ownStderr), speaker_(speaker) {
    if (settings.at) startAtUs_ = LocalStartUs(*settings.at);
    startedUs_ = MonotonicUs();
  }

  bool ConsoleClear() override {
    if (!terminal::OutputIsTerminal()) return true;
    return Send("\x1b[H\x1b[2J");
  }

  bool ConsoleMoveTo(ConsoleCursor from, ConsoleCursor to) override {
    // A file or pipe gets the text in reading order: a new row starts a new line.
    if (!terminal::OutputIsTerminal()) return Send(to.row != from.row ? "\n" : "\r");
    std::string move;
    termdisplay::AppendMoveTo(move, to.row - 1, to.column - 1);
    return Send(move);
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
    // The time of day at the program's time, which may be ahead of the wall clock; from
    // the chosen start, the time the machine has run added to it.
    std::int64_t nowUs = 0;
    if (startAtUs_) {
      nowUs = *startAtUs_ + (MonotonicUs() - startedUs_);
    } else {
      timespec now{};
      clock_gettime(CLOCK_REALTIME, &now);
      nowUs = static_cast<std::int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
    }
    nowUs += pause_.AheadUs();
    const std::time_t seconds = static_cast<std::time_t>(nowUs / 1000000 - (nowUs % 1000000 < 0 ? 1 : 0));
    const auto microseconds = static_cast<int>(nowUs - static_cast<std::int64_t>(seconds) * 1000000);
    tm local{};
    localtime_r(&seconds, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_wday,
            local.tm_hour,        local.tm_min,     local.tm_sec,  microseconds / 10000};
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
    return platform::OpenDisplay(DisplayTable(), settings_.display);
  }

  void* Allocate(std::uint16_t bytes) override { return std::calloc(bytes, 1); }

  [[noreturn]] void End(int exitCode) override { End(exitCode, {}); }

  // `lastWord`: a line for standard error once the terminal is put right.
  [[noreturn]] void End(int exitCode, std::string_view lastWord) {
    // The cleanup list: the terminal first (a frame on its way given a moment to
    // arrive whole), then sound, then the window.
    terminal::FinishFrame(FinishFrameUs);
    terminal::Restore();
    speaker_.Close();
    presenter::Attach(nullptr);
    sdl::Stop();
    if (!lastWord.empty()) {
      std::string line = Console().Cursor().column != 1 && terminal::OutputIsTerminal() ? "\r\n" : "";
      line.append(lastWord).append("\n");
      const int fd = ownStderr_ >= 0 ? ownStderr_ : STDERR_FILENO;
      [[maybe_unused]] const ssize_t written = ::write(fd, line.data(), line.size());
    }
    if (settings_.holdOnError && exitCode != 0 && exitCode != 255) HoldForEnter();
    std::_Exit(exitCode);
  }

 private:
  // The chosen start as microseconds since the epoch, the local time read as mktime
  // reads it (a time that a change to summer time skips counts as after it).
  static std::int64_t LocalStartUs(const settings::LocalStart& at) {
    tm local{};
    local.tm_year = at.year - 1900;
    local.tm_mon = at.month - 1;
    local.tm_mday = at.day;
    local.tm_hour = at.hour;
    local.tm_min = at.minute;
    local.tm_sec = at.second;
    local.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&local)) * 1000000;
  }

  // After an error, on a terminal: the last line stays, with a prompt under it, until
  // Enter comes.
  void HoldForEnter() {
    if (!terminal::InputIsTerminal() || !terminal::OutputIsTerminal()) return;
    const bool freshLine = Console().Cursor().column == 1;
    terminal::End();
    terminal::HoldForEnter(freshLine);
  }

  // Print Screen: the picture as the program drew it, 640 × 480 in its 16 colours, to
  // the user's pictures folder, named by the program's clock; the display says where,
  // or that it could not.
  void SavePicture() {
    Display* display = presenter::Active();
    if (display == nullptr) return;
    const LocalTime now = Now();
    char name[64];
    std::snprintf(name, sizeof name, "radarscope-%04d-%02d-%02d-%02d%02d%02d.png", now.year, now.month,
                  now.day, now.hour, now.minute, now.second);
    const std::string path = PicturesFolder() + "/" + name;
    const bool saved =
        raster::WritePng(path, presenter::Framebuffer().Pixels(), raster::Width, raster::Height);
    display->Announce(saved ? "saved " + path : "could not save " + path);
  }

  // XDG_PICTURES_DIR, else the home folder, else the current one.
  static std::string PicturesFolder() {
    for (const char* name : {"XDG_PICTURES_DIR", "HOME"}) {
      const char* value = std::getenv(name);
      if (value != nullptr && *value == '/') return value;
    }
    return ".";
  }

  // Ends the program when a signal asked it to.
  void EndIfAsked() {
    const int signal = terminal::EndingSignal();
    // A screensaver's daemon ends it with SIGTERM, which is no failure.
    if (signal == SIGTERM && settings_.screensaver) End(0);
    if (signal != 0) End(128 + signal);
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
    terminal::SendPending();
    terminal::ReadKeys(wake != nullptr && wake->inputQuiet);
    // A display up has the say: the terminal display is lost with its terminal, a
    // window goes on without it.
    if (terminal::OutputGone() && presenter::Active() == nullptr) End(ConsoleLostExit);
    lastLookUs_ = MonotonicUs();
    speaker_.Idle(lastLookUs_);
    if (EventSource* events = DisplayEvents()) {
      for (const input::KeyAction& action : events->Pump(wake != nullptr && wake->otherQuiet)) {
        if (action.kind == input::KeyAction::Kind::SavePicture) {
          SavePicture();
        } else {
          keys::Put(action);
        }
      }
      if (events->Lost()) End(LostDisplayExit, "radarscope: the display was lost (it went away or stopped answering)");
    }
    // A screensaver ends at any key.
    if (settings_.screensaver && (!keys::Empty() || keys::BreakPending())) End(0);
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

  const settings::Settings settings_;
  const int ownStderr_;  // standard error as it was, or -1: where it is
  std::optional<std::int64_t> startAtUs_;  // the chosen start, if any
  std::int64_t startedUs_ = 0;             // when the machine started, monotonic
  PauseLoop pause_{*this, PauseClock{MaxDebtUs}};
  std::int64_t lastLookUs_ = 0;
  audio::RestingSpeaker speaker_;
};

// While standard error is a terminal (the one the program draws on, as a rule), what
// the libraries under it print there (Xlib, Wayland, ALSA, GL) goes to /dev/null
// instead. Returns standard error as it was, for the machine's own last word, or -1
// when it was left alone.
int KeepLibrariesOffTheTerminal() {
  if (isatty(STDERR_FILENO) != 1) return -1;
  const int saved = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (saved < 0 || null < 0) {
    if (saved >= 0) ::close(saved);
    if (null >= 0) ::close(null);
    return -1;
  }
  dup2(null, STDERR_FILENO);
  ::close(null);
  return saved;
}

}  // namespace

std::unique_ptr<Machine> StartRealMachine(const settings::Settings& settings) {
  terminal::Start();
  const int ownStderr = settings.verbose ? -1 : KeepLibrariesOffTheTerminal();
  window::Configure(settings.scale, settings.fullscreen, settings.windowId);
  const SpeakerDriver* speaker = OpenSpeaker(SpeakerTable(), settings.speaker);
  if (speaker == nullptr) {
    terminal::End();
    const std::string message = "radarscope: the speaker '" + settings.speaker + "' cannot be had here\n";
    const int fd = ownStderr >= 0 ? ownStderr : STDERR_FILENO;
    if (::write(fd, message.data(), message.size()) >= 0 && settings.holdOnError) terminal::HoldForEnter(true);
    std::_Exit(2);
  }
  return std::make_unique<RealMachine>(settings, *speaker, ownStderr);
}

}  // namespace platform

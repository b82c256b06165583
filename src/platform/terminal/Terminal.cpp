#include "platform/terminal/Terminal.h"

#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <csignal>
#include <ctime>

#include "platform/KeyBuffer.h"

namespace platform::terminal {
namespace {

bool inputIsTerminal = false;
bool outputIsTerminal = false;
bool inputEnded = false;
bool modesSaved = false;
termios savedModes{};

volatile std::sig_atomic_t endingSignal = 0;
volatile std::sig_atomic_t suspendRequested = 0;
volatile std::sig_atomic_t resized = 0;

void OnInterrupt(int) { keys::RecordBreak(); }
void OnEnding(int signal) { endingSignal = signal; }
void OnSuspend(int) { suspendRequested = 1; }
void OnResize(int) { resized = 1; }

// A crash: put the terminal right, then die of the same signal.
void OnCrash(int signal) {
  Restore();
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

void OnLibraryExit() {
  Restore();
  std::_Exit(1);
}

void Handle(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a sleeping pause wakes up to look at the flag
  sigaction(signal, &action, nullptr);
}

void SetRawMode() {
  if (!modesSaved) return;
  termios raw = savedModes;
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | IEXTEN));
  raw.c_lflag |= ISIG;
  raw.c_iflag &= static_cast<tcflag_t>(~(ICRNL | INLCR | IGNCR | IXON));
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSANOW, &raw);
}

}  // namespace

void Start() {
  inputIsTerminal = isatty(STDIN_FILENO) == 1;
  outputIsTerminal = isatty(STDOUT_FILENO) == 1;
  if (inputIsTerminal && tcgetattr(STDIN_FILENO, &savedModes) == 0) {
    modesSaved = true;
    SetRawMode();
  }
  // The program itself always ends through _Exit; exit() comes only from a library
  // that gives up (Xlib when the display went away, after saying so). The terminal is
  // put right, and the process ends there: the destructors that exit() would run next
  // talk to the dead display and would hang.
  std::atexit(OnLibraryExit);
  ::signal(SIGPIPE, SIG_IGN);
  Handle(SIGINT, OnInterrupt);
  Handle(SIGTERM, OnEnding);
  Handle(SIGHUP, OnEnding);
  Handle(SIGQUIT, OnEnding);
  Handle(SIGTSTP, OnSuspend);
  Handle(SIGWINCH, OnResize);
  for (int crash : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) Handle(crash, OnCrash);
}

void Restore() {
  if (modesSaved) tcsetattr(STDIN_FILENO, TCSANOW, &savedModes);
  if (outputIsTerminal) {
    static const char showCursor[] = "\x1b[?25h";
    [[maybe_unused]] ssize_t written = ::write(STDOUT_FILENO, showCursor, sizeof showCursor - 1);
  }
}

void Resume() {
  SetRawMode();
  Handle(SIGTSTP, OnSuspend);
}

bool InputIsTerminal() { return inputIsTerminal; }
bool OutputIsTerminal() { return outputIsTerminal; }

bool Write(std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(STDOUT_FILENO, text.data(), text.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        pollfd out{STDOUT_FILENO, POLLOUT, 0};
        ::poll(&out, 1, 100);
        continue;
      }
      return false;
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

void WaitForInput(std::int64_t timeoutUs) {
  timespec limit{};
  timespec* limitPointer = nullptr;
  if (timeoutUs >= 0) {
    limit.tv_sec = static_cast<std::time_t>(timeoutUs / 1000000);
    limit.tv_nsec = static_cast<long>((timeoutUs % 1000000) * 1000);
    limitPointer = &limit;
  }
  pollfd in{STDIN_FILENO, POLLIN, 0};
  const int watched = inputEnded ? 0 : 1;
  ::ppoll(watched ? &in : nullptr, static_cast<nfds_t>(watched), limitPointer, nullptr);
}

std::size_t ReadInput(std::uint8_t* buffer, std::size_t size) {
  if (inputEnded) return 0;
  pollfd in{STDIN_FILENO, POLLIN, 0};
  if (::poll(&in, 1, 0) <= 0) return 0;
  if ((in.revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) == 0) return 0;
  const ssize_t got = ::read(STDIN_FILENO, buffer, size);
  if (got > 0) return static_cast<std::size_t>(got);
  if (got < 0 && (errno == EINTR || errno == EAGAIN)) return 0;
  inputEnded = true;  // end of file, the terminal hung up, or unreadable
  return 0;
}

bool InputEnded() { return inputEnded; }

int EndingSignal() { return endingSignal; }

bool SuspendRequested() { return suspendRequested != 0; }

void StopForSuspend() {
  suspendRequested = 0;
  Restore();
  ::signal(SIGTSTP, SIG_DFL);
  ::raise(SIGTSTP);
  // Continued.
  Resume();
}

bool TakeResized() {
  const bool was = resized != 0;
  resized = 0;
  return was;
}

}  // namespace platform::terminal

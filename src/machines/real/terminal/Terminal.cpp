#include "machines/real/terminal/Terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <string>

#include "devices/KeyBuffer.h"

namespace platform::terminal {
namespace {

// The terminal's state for one run, from Start() to Stop(); Stop() puts back a fresh
// one.
struct RunState {
  bool started = false;
  bool inputIsTerminal = false;
  bool outputIsTerminal = false;
  bool inputEnded = false;
  // Standard input is the terminal that standard output writes to: the input's hang-up
  // is the output's too.
  bool inputIsOutput = false;
  // The output failed for good (OutputGone).
  bool outputGone = false;
  bool modesSaved = false;
  termios savedModes{};
  // What was typed before raw mode was set, still to be read: the terminal turned its
  // Enter into a line feed then (ICRNL), which is undone as it is read.
  std::size_t typedAhead = 0;
  bool typedAheadCr = false;

  // Where the output goes: standard output itself, or (for a terminal or a pipe) a
  // description of its own opened non-blocking, so that a reader that stops reading
  // never holds the program in write(), and the shell's description stays as it was.
  int outputFd = STDOUT_FILENO;
  bool outputNonBlocking = false;
  // A frame the terminal has not taken all of yet: the rest, sent as it reads, before
  // anything else (while Flags::framePending says there is one).
  std::string pendingFrame;
  std::size_t pendingSent = 0;

  // The signals this program takes as they come: blocked, and let in only while it
  // sleeps (ppoll with `sleepMask`) or looks for them (TakeSignals).
  sigset_t handledSignals{};
  sigset_t sleepMask{};

  // What Start() found, for Stop() to put back: the mask, and the disposition of every
  // signal it set.
  sigset_t inheritedMask{};
  struct sigaction previousActions[NSIG]{};
  bool actionChanged[NSIG]{};
};
RunState run;

// What the signal handlers set (and Restore, which a handler may call), cleared with
// the rest of the run.
struct Flags {
  // A write gave up in the middle of the text: the terminal may be inside a sequence.
  volatile std::sig_atomic_t outputCut = 0;
  volatile std::sig_atomic_t framePending = 0;
  // Writes no longer wait for a terminal that does not read: Ctrl-C was pressed (the
  // run ends at its next key read or console write), or the modes were restored (the
  // program is ending, or stopped).
  volatile std::sig_atomic_t interrupted = 0;
  volatile std::sig_atomic_t restored = 0;
  volatile std::sig_atomic_t endingSignal = 0;
  volatile std::sig_atomic_t suspendRequested = 0;
  volatile std::sig_atomic_t resized = 0;
};
Flags flags;

void SaveAction(int signal) {
  if (run.actionChanged[signal]) return;
  sigaction(signal, nullptr, &run.previousActions[signal]);
  run.actionChanged[signal] = true;
}

// What a signal that ends the program leaves behind: exit 128 + its number.
void OnEnding(int signal) {
  if (flags.endingSignal == 0) flags.endingSignal = signal;
}
void OnInterrupt(int) {
  flags.interrupted = 1;
  keys::RecordBreak();
}
void OnSuspend(int) { flags.suspendRequested = 1; }
void OnResize(int) { flags.resized = 1; }

// A signal a fault raises (a bad address, an illegal instruction, abort()). Sent by
// another process it is a request to end like any other; raised by the program's own
// fault, the terminal is put right and the program dies of the same signal.
void OnFault(int signal, siginfo_t* info, void*) {
  if (info != nullptr && info->si_code <= 0 && info->si_pid != getpid()) {
    OnEnding(signal);
    return;
  }
  Restore();
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

void OnLibraryExit() {
  if (!run.started) return;  // registered once, by a Start() since undone: exit() goes on
  Restore();
  std::_Exit(1);
}

void Handle(int signal, void (*handler)(int)) {
  SaveAction(signal);
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a sleeping pause wakes up to look at the flag
  sigaction(signal, &action, nullptr);
}

// Takes `signal` as one that arrives from outside: handled, blocked outside sleeps.
void Take(int signal, void (*handler)(int)) {
  Handle(signal, handler);
  sigaddset(&run.handledSignals, signal);
}

bool InheritedIgnored(int signal) {
  struct sigaction current {};
  return sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

void HandleFault(int signal) {
  SaveAction(signal);
  struct sigaction action {};
  action.sa_sigaction = OnFault;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_SIGINFO;
  sigaction(signal, &action, nullptr);
}

// Every signal whose default is to end the process, apart from those a fault raises
// and SIGINT (Ctrl-Break) and SIGPIPE (a write that fails says so itself).
constexpr int EndingSignals[] = {SIGHUP,  SIGQUIT,   SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM,
                                 SIGPROF, SIGXCPU,   SIGXFSZ, SIGIO,   SIGPWR,  SIGSTKFLT};
constexpr int FaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT};

void HandleSignals() {
  sigemptyset(&run.handledSignals);
  SaveAction(SIGPIPE);
  ::signal(SIGPIPE, SIG_IGN);
  Take(SIGINT, OnInterrupt);
  Take(SIGTSTP, OnSuspend);
  Take(SIGWINCH, OnResize);
  // One the program was started with ignored (nohup) stays ignored.
  for (int signal : EndingSignals) {
    if (!InheritedIgnored(signal)) Take(signal, OnEnding);
  }
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) {
    if (!InheritedIgnored(signal)) Take(signal, OnEnding);
  }
  // Never blocked: a fault while blocked would kill the program outright.
  for (int signal : FaultSignals) HandleFault(signal);
  sigprocmask(SIG_BLOCK, &run.handledSignals, &run.inheritedMask);
  // Sleeps let in the signals handled here, even those the program was started with
  // blocked, and keep the rest as they were.
  run.sleepMask = run.inheritedMask;
  for (int signal = 1; signal < NSIG; ++signal) {
    if (sigismember(&run.handledSignals, signal) == 1) sigdelset(&run.sleepMask, signal);
  }
}

// Standard input, output or error closed: its number is held by a descriptor that
// can be neither read nor written (as a closed one), so that no descriptor opened
// later, the program's or a library's, lands there. Standard input then ends at once,
// output fails, and nothing meant for a socket or a device goes out as console text.
void HoldStandardSlots() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    const int held = open("/dev/null", O_PATH);
    if (held >= 0 && held != fd) {
      dup2(held, fd);
      close(held);
    }
  }
}

// A terminal or a pipe gets a description of its own, non-blocking; a file (which
// never stalls, and whose offset is shared) is written as it is.
void OpenOutput() {
  struct stat status {};
  if (fstat(STDOUT_FILENO, &status) != 0) return;
  if (!S_ISCHR(status.st_mode) && !S_ISFIFO(status.st_mode)) return;
  const int openFlags = fcntl(STDOUT_FILENO, F_GETFL);
  if (openFlags < 0 || (openFlags & O_ACCMODE) == O_RDONLY) return;
  const int fd = open("/proc/self/fd/1", O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (openFlags & O_APPEND));
  if (fd < 0) return;
  struct stat opened {};
  if (fstat(fd, &opened) != 0 || opened.st_dev != status.st_dev || opened.st_ino != status.st_ino ||
      opened.st_rdev != status.st_rdev) {
    close(fd);
    return;
  }
  run.outputFd = fd;
  run.outputNonBlocking = true;
}

// Async-signal-safe: one attempt, never waiting.
void WriteOnce(const char* text, std::size_t size) {
  [[maybe_unused]] ssize_t written = ::write(run.outputFd, text, size);
}

void SetRawMode() {
  if (!run.modesSaved) return;
  termios raw = run.savedModes;
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | IEXTEN));
  raw.c_lflag |= ISIG;
  raw.c_iflag &= static_cast<tcflag_t>(~(ICRNL | INLCR | IGNCR | IXON));
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSANOW, &raw);
}

// Waits until the output takes more, or a signal comes.
void WaitForOutput() {
  pollfd out{run.outputFd, POLLOUT, 0};
  ::ppoll(&out, 1, nullptr, &run.sleepMask);
}

// Sends what the terminal takes of the pending frame now, without waiting.
void SendPendingNow() {
  while (flags.framePending != 0) {
    const ssize_t written = ::write(run.outputFd, run.pendingFrame.data() + run.pendingSent, run.pendingFrame.size() - run.pendingSent);
    if (written < 0) {
      if (errno == EINTR) continue;
      // Output that fails is said so by OutputGone and the next console write; the
      // frame is given up.
      if (errno != EAGAIN) {
        flags.framePending = 0;
        run.outputGone = true;
      }
      return;
    }
    run.pendingSent += static_cast<std::size_t>(written);
    if (run.pendingSent == run.pendingFrame.size()) flags.framePending = 0;
  }
}

bool MayWait() { return flags.interrupted == 0 && flags.restored == 0; }

// Writes `text`, waiting while the terminal does not read (unless MayWait says
// otherwise). False when the output failed or an ending signal came.
bool WriteAll(std::string_view text) {
  while (!text.empty()) {
    ssize_t written;
    if (run.outputNonBlocking) {
      written = ::write(run.outputFd, text.data(), text.size());
    } else {
      // Output that could not be opened apart: the signals come in during the write,
      // which they cut short.
      sigprocmask(SIG_SETMASK, &run.sleepMask, nullptr);
      written = flags.endingSignal != 0 ? -1 : ::write(run.outputFd, text.data(), text.size());
      if (flags.endingSignal != 0 && written < 0) errno = EINTR;
      sigprocmask(SIG_BLOCK, &run.handledSignals, nullptr);
    }
    if (written < 0) {
      if (errno != EINTR && errno != EAGAIN) {
        run.outputGone = true;
        return false;
      }
      // An ending signal: what is left is given up (what it owes the terminal still
      // goes out, without waiting, as the program ends).
      if (flags.endingSignal != 0) {
        flags.outputCut = 1;
        return false;
      }
      if (errno == EAGAIN) {
        if (!MayWait()) {
          // The run is ending: what the terminal does not take now is dropped.
          flags.outputCut = 1;
          return true;
        }
        WaitForOutput();
      }
      continue;
    }
    text.remove_prefix(static_cast<std::size_t>(written));
    if (!text.empty() && flags.endingSignal != 0) {
      flags.outputCut = 1;
      return false;
    }
  }
  return true;
}

}  // namespace

void Start() {
  run.started = true;
  HoldStandardSlots();
  run.inputIsTerminal = isatty(STDIN_FILENO) == 1;
  run.outputIsTerminal = isatty(STDOUT_FILENO) == 1;
  OpenOutput();
  struct stat input {};
  struct stat output {};
  run.inputIsOutput = run.inputIsTerminal && run.outputIsTerminal && fstat(STDIN_FILENO, &input) == 0 &&
                      fstat(STDOUT_FILENO, &output) == 0 && input.st_rdev == output.st_rdev;
  if (run.inputIsTerminal && tcgetattr(STDIN_FILENO, &run.savedModes) == 0) {
    run.modesSaved = true;
    SetRawMode();
    int pending = 0;
    if (ioctl(STDIN_FILENO, FIONREAD, &pending) == 0 && pending > 0)
      run.typedAhead = static_cast<std::size_t>(pending);
    run.typedAheadCr = (run.savedModes.c_iflag & ICRNL) != 0 && (run.savedModes.c_iflag & IGNCR) == 0;
  }
  // The program itself always ends through _Exit; exit() comes only from a library
  // that gives up (Xlib when the display went away, after saying so). The terminal is
  // put right, and the process ends there: the destructors that exit() would run next
  // talk to the dead display and would hang.
  static const bool registered = std::atexit(OnLibraryExit) == 0;
  static_cast<void>(registered);
  // Before any thread starts: threads inherit the mask, so only the program's own
  // sleeps take the signals.
  HandleSignals();
}

void Restore() {
  flags.restored = 1;
  if (run.modesSaved) tcsetattr(STDIN_FILENO, TCSANOW, &run.savedModes);
  if (flags.framePending != 0) {
    flags.framePending = 0;
    flags.outputCut = 1;
  }
  if (run.outputIsTerminal) {
    // A write cut short (an ending signal, a frame still on its way): the terminal was
    // not reading. What still waits for it is dropped (the rest of a picture), so that
    // what follows fits in; the terminal may be inside an escape sequence or an image,
    // which CAN ends, and in a synchronized update, which ends too.
    static const char afterCut[] = "\x18\x1b[0m\x1b[?2026l";
    if (flags.outputCut != 0) {
      tcflush(run.outputFd, TCOFLUSH);
      WriteOnce(afterCut, sizeof afterCut - 1);
    }
    static const char showCursor[] = "\x1b[?25h";
    WriteOnce(showCursor, sizeof showCursor - 1);
  }
}

void Stop() {
  if (!run.started) return;
  Restore();
  if (run.outputFd != STDOUT_FILENO) close(run.outputFd);
  // Signals that came and were not let in yet are taken here, unhandled, so that none
  // reaches the dispositions put back below (an ending one would end the process).
  const timespec now{};
  while (sigtimedwait(&run.handledSignals, nullptr, &now) > 0) {
  }
  for (int signal = 1; signal < NSIG; ++signal) {
    if (run.actionChanged[signal]) sigaction(signal, &run.previousActions[signal], nullptr);
  }
  sigprocmask(SIG_SETMASK, &run.inheritedMask, nullptr);
  run = {};
  flags = {};
}

void Resume() {
  flags.restored = 0;
  SetRawMode();
  Handle(SIGTSTP, OnSuspend);
}

bool InputIsTerminal() { return run.inputIsTerminal; }
bool OutputIsTerminal() { return run.outputIsTerminal; }

void HoldForEnter(bool freshLine) {
  if (isatty(STDIN_FILENO) != 1 || isatty(STDOUT_FILENO) != 1) return;
  tcflush(STDIN_FILENO, TCIFLUSH);
  const std::string_view prompt = freshLine ? "Press Enter to close" : "\r\nPress Enter to close";
  if (::write(STDOUT_FILENO, prompt.data(), prompt.size()) < 0) return;
  char byte = 0;
  while (::read(STDIN_FILENO, &byte, 1) == 1 && byte != '\n') {}
}

bool Write(std::string_view text) {
  if (flags.framePending != 0) {
    const bool sent = WriteAll(std::string_view(run.pendingFrame).substr(run.pendingSent));
    flags.framePending = 0;
    if (!sent) return false;
  }
  return WriteAll(text);
}

bool WriteFrame(std::string_view frame) {
  if (flags.framePending != 0) SendPendingNow();
  if (flags.framePending != 0) return false;
  if (!run.outputNonBlocking) return Write(frame);
  run.pendingFrame.assign(frame);
  run.pendingSent = 0;
  flags.framePending = 1;
  SendPendingNow();
  return true;
}

bool FramePending() { return flags.framePending != 0; }

void SendPending() { SendPendingNow(); }

bool FinishFrame(std::int64_t waitUs) {
  const auto now = [] {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<std::int64_t>(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
  };
  const std::int64_t deadline = now() + waitUs;
  SendPendingNow();
  while (flags.framePending != 0 && flags.endingSignal == 0) {
    const std::int64_t left = deadline - now();
    if (left <= 0) break;
    const timespec limit{static_cast<std::time_t>(left / 1000000), static_cast<long>((left % 1000000) * 1000)};
    pollfd out{run.outputFd, POLLOUT, 0};
    if (::ppoll(&out, 1, &limit, &run.sleepMask) < 0 && errno != EINTR) break;
    SendPendingNow();
  }
  return flags.framePending == 0;
}

Wake WaitForInput(std::int64_t timeoutUs, bool watchInput, int otherFd) {
  timespec limit{};
  timespec* limitPointer = nullptr;
  if (timeoutUs >= 0) {
    limit.tv_sec = static_cast<std::time_t>(timeoutUs / 1000000);
    limit.tv_nsec = static_cast<long>((timeoutUs % 1000000) * 1000);
    limitPointer = &limit;
  }
  pollfd watched[3];
  nfds_t count = 0;
  const bool input = !run.inputEnded && watchInput;
  if (input) watched[count++] = {STDIN_FILENO, POLLIN, 0};
  const nfds_t other = count;
  if (otherFd >= 0) watched[count++] = {otherFd, POLLIN, 0};
  // A frame still on its way goes on as the terminal reads.
  const bool sending = flags.framePending != 0;
  if (sending) watched[count++] = {run.outputFd, POLLOUT, 0};
  Wake wake;
  const int woken = ::ppoll(count > 0 ? watched : nullptr, count, limitPointer, &run.sleepMask);
  if (sending) SendPendingNow();
  if (woken < 0) return wake;
  wake.inputQuiet = input && watched[0].revents == 0;
  wake.otherQuiet = otherFd >= 0 && watched[other].revents == 0;
  return wake;
}

void TakeSignals() {
  const timespec now{};
  ::ppoll(nullptr, 0, &now, &run.sleepMask);
}

std::size_t ReadInput(std::uint8_t* buffer, std::size_t size) {
  if (run.inputEnded) return 0;
  pollfd in{STDIN_FILENO, POLLIN, 0};
  if (::poll(&in, 1, 0) <= 0) return 0;
  if ((in.revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) == 0) return 0;
  const ssize_t got = ::read(STDIN_FILENO, buffer, size);
  if (got > 0) {
    const std::size_t early = std::min(run.typedAhead, static_cast<std::size_t>(got));
    if (run.typedAheadCr) std::replace(buffer, buffer + early, std::uint8_t{'\n'}, std::uint8_t{'\r'});
    run.typedAhead -= early;
    return static_cast<std::size_t>(got);
  }
  if (got < 0 && (errno == EINTR || errno == EAGAIN)) return 0;
  run.inputEnded = true;  // end of file, the terminal hung up, or unreadable
  // A terminal that says it hung up is gone, for the output on it too. One that only
  // refuses a read (a program in the background) has not.
  if (run.inputIsOutput && (in.revents & (POLLHUP | POLLERR)) != 0) run.outputGone = true;
  return 0;
}

bool InputEnded() { return run.inputEnded; }

bool OutputGone() { return run.outputGone; }

int EndingSignal() { return flags.endingSignal; }

bool SuspendRequested() { return flags.suspendRequested != 0; }

void StopForSuspend() {
  flags.suspendRequested = 0;
  Restore();
  ::signal(SIGTSTP, SIG_DFL);
  sigset_t suspend;
  sigemptyset(&suspend);
  sigaddset(&suspend, SIGTSTP);
  ::raise(SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &suspend, nullptr);  // stops here
  // Continued.
  sigprocmask(SIG_BLOCK, &suspend, nullptr);
  Resume();
}

bool TakeResized() {
  const bool was = flags.resized != 0;
  flags.resized = 0;
  return was;
}

}  // namespace platform::terminal

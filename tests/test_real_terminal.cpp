// The real terminal's services, each run in a child process, which Start() marks for
// good (handlers, the blocked mask, the reader): its signals arrive only where the
// program sleeps or looks for them, so that one sent while the program is busy
// (between its look at the flags and its sleep) waits and wakes the sleep that
// follows; and the head of a reply that comes late is not taken for a key.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string_view>
#include <thread>

#include "machine/KeyBuffer.h"
#include "machines/real/terminal/Reader.h"
#include "machines/real/terminal/Terminal.h"

namespace {

namespace terminal = platform::terminal;

// Runs `body(input)` in a child with standard input a pipe that never ends, whose
// other end is `input`; its exit code (or 200 + the signal that killed it, or 199 when
// it hung).
template <typename Body>
int InChild(Body body) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    dup2(pipeFds[0], STDIN_FILENO);
    body(pipeFds[1]);
    _exit(0);
  }
  close(pipeFds[0]);
  int status = 0;
  for (int i = 0; i < 1000; ++i) {
    if (waitpid(child, &status, WNOHANG) == child) {
      close(pipeFds[1]);
      return WIFEXITED(status) ? WEXITSTATUS(status) : 200 + WTERMSIG(status);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(child, SIGKILL);
  waitpid(child, &status, 0);
  close(pipeFds[1]);
  return 199;
}

TEST(TerminalSignals, OneSentWhileBusyWakesTheNextSleep) {
  for (int sig : {SIGTERM, SIGUSR1, SIGALRM, SIGPROF, SIGRTMIN + 2}) {
    SCOPED_TRACE(sig);
    const int code = InChild([sig](int) {
      terminal::Start();
      kill(getpid(), sig);
      if (terminal::EndingSignal() != 0) _exit(1);  // taken while busy: a sleep would miss it
      terminal::WaitForInput(-1);                   // would sleep for ever
      _exit(terminal::EndingSignal() == sig ? 0 : 2);
    });
    EXPECT_EQ(code, 0);
  }
}

TEST(TerminalSignals, TakenWithoutSleeping) {
  const int code = InChild([](int) {
    terminal::Start();
    kill(getpid(), SIGHUP);
    terminal::TakeSignals();
    _exit(terminal::EndingSignal() == SIGHUP ? 0 : 1);
  });
  EXPECT_EQ(code, 0);
}

// The terminal did not answer within the wait; its answer comes later, cut after its
// Esc. The Esc is held as the answer's head, not taken for the Esc key; the answer's
// tail is no key either, and a "q" after it is. Once the answer has come, a lone Esc
// is the Esc key again.
TEST(TerminalReader, ALateAnswersHeadIsNoEscKey) {
  const int code = InChild([](int input) {
    terminal::Start();
    auto send = [input](const char* text) {
      if (write(input, text, std::strlen(text)) < 0) _exit(9);
    };
    auto isLast = [](std::string_view reply) { return !reply.empty() && reply.back() == 'c'; };
    if (!terminal::AwaitReplies(isLast, 20000).empty()) _exit(1);
    send("\x1b");
    terminal::ReadKeys();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    terminal::ReadKeys();
    if (!platform::keys::Empty()) _exit(2);  // the Esc went out as a key
    send("[?62;4cq");
    terminal::ReadKeys();
    if (platform::keys::Empty() || platform::keys::Pop() != 'q' || !platform::keys::Empty()) _exit(3);
    send("\x1b");
    terminal::ReadKeys();  // waits for the rest of a sequence, then takes the Esc key
    if (platform::keys::Empty() || platform::keys::Pop() != 27) _exit(4);
    _exit(0);
  });
  EXPECT_EQ(code, 0);
}

}  // namespace

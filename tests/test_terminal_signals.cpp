// The terminal's signals arrive only where the program sleeps or looks for them: one
// sent while the program is busy (between its look at the flags and its sleep) waits,
// and wakes the sleep that follows. Run in a child process, which Start() marks for
// good (handlers, the blocked mask).

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/terminal/Terminal.h"

namespace {

namespace terminal = platform::terminal;

// Runs `body` in a child with standard input a pipe that never ends; its exit code
// (or 200 + the signal that killed it, or 199 when it hung).
template <typename Body>
int InChild(Body body) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    dup2(pipeFds[0], STDIN_FILENO);
    body();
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
    const int code = InChild([sig] {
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
  const int code = InChild([] {
    terminal::Start();
    kill(getpid(), SIGHUP);
    terminal::TakeSignals();
    _exit(terminal::EndingSignal() == SIGHUP ? 0 : 1);
  });
  EXPECT_EQ(code, 0);
}

}  // namespace

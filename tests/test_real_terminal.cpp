// The real terminal's services, each case in the test process between Start() and
// End(), with standard input a pipe that never ends: its signals arrive only where
// the program sleeps or looks for them, so that one sent while the program is busy
// (between its look at the flags and its sleep) waits and wakes the sleep that
// follows; the head of a reply that comes late is not taken for a key; and End()
// leaves the process as Start() found it.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string_view>
#include <thread>

#include "devices/KeyBuffer.h"
#include "machines/real/terminal/Reader.h"
#include "machines/real/terminal/Terminal.h"

namespace {

namespace terminal = platform::terminal;

// Standard input a pipe whose other end is `input`, the terminal started on it; the
// terminal ended and standard input put back afterwards.
class TerminalCase : public ::testing::Test {
 protected:
  void SetUp() override {
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    savedInput_ = dup(STDIN_FILENO);
    dup2(pipeFds[0], STDIN_FILENO);
    close(pipeFds[0]);
    input = pipeFds[1];
    platform::keys::Clear();
    terminal::Start();
  }
  void TearDown() override {
    terminal::End();
    platform::keys::Clear();
    platform::keys::ClearBreak();
    dup2(savedInput_, STDIN_FILENO);
    close(savedInput_);
    close(input);
  }
  int input = -1;

 private:
  int savedInput_ = -1;
};

using TerminalSignals = TerminalCase;
using TerminalReader = TerminalCase;

TEST_F(TerminalSignals, OneSentWhileBusyWakesTheNextSleep) {
  for (int sig : {SIGTERM, SIGUSR1, SIGALRM, SIGPROF, SIGRTMIN + 2}) {
    SCOPED_TRACE(sig);
    if (sig != SIGTERM) terminal::Start();  // the fixture started the first
    kill(getpid(), sig);
    EXPECT_EQ(terminal::EndingSignal(), 0);  // taken while busy: a sleep would miss it
    terminal::WaitForInput(2000000);         // would sleep until the time passed
    EXPECT_EQ(terminal::EndingSignal(), sig);
    terminal::End();
  }
}

TEST_F(TerminalSignals, TakenWithoutSleeping) {
  kill(getpid(), SIGHUP);
  terminal::TakeSignals();
  EXPECT_EQ(terminal::EndingSignal(), SIGHUP);
}

// One that came and was not let in yet dies with the terminal's use: it reaches
// neither the disposition put back (here the default, which would end the process)
// nor the next Start(); the mask is as it was.
TEST_F(TerminalSignals, EndPutsTheProcessBackAsItWas) {
  kill(getpid(), SIGUSR1);
  terminal::End();
  struct sigaction action {};
  sigaction(SIGUSR1, nullptr, &action);
  EXPECT_EQ(action.sa_handler, SIG_DFL);
  sigset_t blocked;
  sigprocmask(SIG_BLOCK, nullptr, &blocked);
  EXPECT_EQ(sigismember(&blocked, SIGUSR1), 0);
  sigset_t pending;
  sigpending(&pending);
  EXPECT_EQ(sigismember(&pending, SIGUSR1), 0);
  terminal::Start();
  EXPECT_EQ(terminal::EndingSignal(), 0);
}

// The terminal did not answer within the wait; its answer comes later, cut after its
// Esc. The Esc is held as the answer's head, not taken for the Esc key; the answer's
// tail is no key either, and a "q" after it is. Once the answer has come, a lone Esc
// is the Esc key again.
TEST_F(TerminalReader, ALateAnswersHeadIsNoEscKey) {
  auto send = [this](const char* text) { ASSERT_EQ(write(input, text, std::strlen(text)), static_cast<ssize_t>(std::strlen(text))); };
  auto isLast = [](std::string_view reply) { return !reply.empty() && reply.back() == 'c'; };
  EXPECT_TRUE(terminal::AwaitReplies(isLast, 20000).empty());
  send("\x1b");
  terminal::ReadKeys();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  terminal::ReadKeys();
  EXPECT_TRUE(platform::keys::Empty());  // else the Esc went out as a key
  send("[?62;4cq");
  terminal::ReadKeys();
  ASSERT_FALSE(platform::keys::Empty());
  EXPECT_EQ(platform::keys::Pop(), 'q');
  EXPECT_TRUE(platform::keys::Empty());
  send("\x1b");
  terminal::ReadKeys();  // waits for the rest of a sequence, then takes the Esc key
  ASSERT_FALSE(platform::keys::Empty());
  EXPECT_EQ(platform::keys::Pop(), 27);
}

// A reply still due when the terminal's use ends is not due in the next: there, a
// lone Esc is the Esc key.
TEST_F(TerminalReader, EndForgetsAReplyStillDue) {
  auto isLast = [](std::string_view reply) { return !reply.empty() && reply.back() == 'c'; };
  EXPECT_TRUE(terminal::AwaitReplies(isLast, 20000).empty());
  terminal::End();
  terminal::Start();
  ASSERT_EQ(write(input, "\x1b", 1), 1);
  terminal::ReadKeys();  // waits for the rest of a sequence, then takes the Esc key
  ASSERT_FALSE(platform::keys::Empty());
  EXPECT_EQ(platform::keys::Pop(), 27);
}

}  // namespace

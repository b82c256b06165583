#include "machines/sim/Clip.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>

#include "core/gif/ClipWriter.h"
#include "machines/sim/SimMachine.h"

namespace platform::sim {
namespace {

// How many times in a row a clip's run may give time (pause, look at the keys) with
// none passing before it is taken to stand still. A radar screen whose pauses all
// take none (code 0) would never reach the clip's end; a turn of the beam gives time
// some 720 times.
constexpr std::uint64_t StillTimes = 100000;

// The temporary file while the clip is written, for the ending signals to take away.
char removedOnSignal[4096];
volatile std::sig_atomic_t progressShown = 0;

// Ctrl+C, Ctrl+\, a SIGTERM or the terminal's hang-up: the temporary file goes, the
// progress line is ended, and the signal then ends the process as it would have.
void OnEndingSignal(int number) {
  ::unlink(removedOnSignal);
  if (progressShown != 0) {
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, "\n", 1);
  }
  std::signal(number, SIG_DFL);
  std::raise(number);
}

// While it lives, an ending signal takes the temporary file `path` away first.
class RemovedOnSignal {
 public:
  explicit RemovedOnSignal(const std::string& path) {
    if (path.size() >= sizeof removedOnSignal) return;
    std::memcpy(removedOnSignal, path.c_str(), path.size() + 1);
    struct sigaction action {};
    action.sa_handler = OnEndingSignal;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < Signals.size(); ++i) {
      sigaction(Signals[i], &action, &before_[i]);
      // A signal the process was started to ignore (nohup, a background job) stays so.
      if (before_[i].sa_handler == SIG_IGN) sigaction(Signals[i], &before_[i], nullptr);
    }
    set_ = true;
  }
  RemovedOnSignal(const RemovedOnSignal&) = delete;
  RemovedOnSignal& operator=(const RemovedOnSignal&) = delete;
  ~RemovedOnSignal() {
    if (!set_) return;
    for (std::size_t i = 0; i < Signals.size(); ++i) sigaction(Signals[i], &before_[i], nullptr);
    removedOnSignal[0] = '\0';
  }

 private:
  static constexpr std::array<int, 4> Signals = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};
  std::array<struct sigaction, Signals.size()> before_{};
  bool set_ = false;
};

// The display the clip is taken from: each composed frame, as the presenter hands it
// over, goes to the writer at the moment of virtual time it is shown.
class ClipDisplay final : public platform::Display {
 public:
  ClipDisplay(SimMachine& machine, platform::gif::ClipWriter& writer, int seconds, std::FILE* progress)
      : machine_(machine), writer_(writer), seconds_(seconds), progress_(progress) {}

  void Show(const std::uint8_t* frame, const raster::RowSpans& changed, const raster::TextLog&) override {
    const std::uint64_t now = machine_.VirtualMs();
    if (!started_) {
      started_ = true;
      startMs_ = now;
      machine_.StopAt(now + static_cast<std::uint64_t>(seconds_) * 1000);
    }
    writer_.Add(frame, changed.Box(), now);
    const std::uint64_t second = (now - startMs_) / 1000;
    if (progress_ != nullptr && second != lastSecond_) {
      lastSecond_ = second;
      std::fprintf(progress_, "\rradarscope: recording, %llu of %d s",
                   static_cast<unsigned long long>(second), seconds_);
      std::fflush(progress_);
      progressShown = 1;
    }
  }

  int FramesPerSecond() const override { return ClipFramesPerSecond; }

  bool Started() const { return started_; }
  std::uint64_t StartMs() const { return startMs_; }

 private:
  SimMachine& machine_;
  platform::gif::ClipWriter& writer_;
  int seconds_;
  std::FILE* progress_;
  bool started_ = false;
  std::uint64_t startMs_ = 0;
  std::uint64_t lastSecond_ = UINT64_MAX;
};

}  // namespace

bool RecordClip(const ClipRequest& request, void (*program)(), std::FILE* progress, std::string& error) {
  // The temporary file beside the clip, so that the rename stays on one file system.
  std::string temporary = request.path + ".XXXXXX";
  const int fd = mkstemp(temporary.data());
  if (fd < 0) {
    error = "cannot write " + request.path + ": " + std::strerror(errno);
    return false;
  }
  progressShown = 0;
  const RemovedOnSignal removed(temporary);
  // As an ordinary new file would be (mkstemp makes it the owner's alone).
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  platform::gif::ClipWriter writer;
  bool written = writer.Open(fd);
  SimMachine& machine = Install(request.start);
  machine.Type(0, std::to_string(request.code) + "\r");
  auto display = std::make_unique<ClipDisplay>(machine, writer, request.seconds, progress);
  ClipDisplay& shown = *display;
  machine.SetDisplay(std::move(display));
  machine.StopWhenStill(StillTimes);
  const RunResult result = written ? Run(program) : RunResult{};
  const bool wholeRun = result.outOfTime && shown.Started();
  if (progress != nullptr && shown.Started()) {
    if (wholeRun) std::fprintf(progress, "\rradarscope: recording, %d of %d s", request.seconds, request.seconds);
    std::fputc('\n', progress);
  }
  written = writer.Finish(shown.StartMs() + static_cast<std::uint64_t>(request.seconds) * 1000) && written;
  if (wholeRun && written && std::rename(temporary.c_str(), request.path.c_str()) == 0) return true;
  const int cause = errno;
  std::remove(temporary.c_str());
  if (result.timeStoodStill && written) {
    error = "at code " + std::to_string(request.code) +
            " the run's pauses take no time, so its own time stands still: a clip needs a code that paces it";
  } else if (!wholeRun && written) {
    error = "the program ended (exit code " + std::to_string(result.exitCode) + ") before its radar screen";
  } else {
    error = "cannot write " + request.path + ": " + std::strerror(cause != 0 ? cause : EIO);
  }
  return false;
}

}  // namespace platform::sim

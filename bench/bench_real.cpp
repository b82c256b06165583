// Figures of the real machine (terminal, SDL2 window and sound), measured by running
// the program on it with a thin observer in front of the machine.
//
//   bench_real steps SECONDS      sweep steps per second at unit 0
//   bench_real idle SECONDS       CPU seconds per wall second of the radar screen at unit 1,
//                                 after a second to settle; and the CPU of that first second
//   bench_real revolution COUNT   wall time of a revolution at unit 1 (nominal 722 ms)
//   bench_real prelude            wall time of the prelude at unit 1 (nominal 3825 ms)
//   bench_real wait SECONDS       CPU seconds per wall second of the radar screen at code
//                                 -1 (every pause over a minute), after a second to
//                                 settle; the prelude's pauses are skipped to get there
//
// Each also prints the peak resident memory. Run it with DISPLAY set for the window.

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "devices/KeyBuffer.h"
#include "machines/real/RealMachine.h"
// Builds from before the settings record (--against an older revision) start the
// machine without one.
#if __has_include("machines/real/Devices.h")
#include "machines/real/Devices.h"
#define RADARSCOPE_SETTINGS 1
#endif
#include "program/Program.h"
#include "program/RunState.h"
#include "runtime/CurrentMachine.h"

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

long PeakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Passes everything to the real machine; watches the key polls of the sweep.
class Observer final : public platform::Machine {
 public:
  Observer(std::unique_ptr<platform::Machine> real, std::string mode, double amount)
      : real_(std::move(real)), mode_(std::move(mode)), amount_(amount), started_(Clock::now()) {}

  bool ConsoleClear() override { return real_->ConsoleClear(); }
  bool ConsoleMoveTo(platform::ConsoleCursor from, platform::ConsoleCursor to) override {
    return real_->ConsoleMoveTo(from, to);
  }
  bool ConsoleWrite(std::string_view t, platform::ConsoleCursor at) override { return real_->ConsoleWrite(t, at); }
  bool ConsoleLineEnd(platform::ConsoleCursor at) override { return real_->ConsoleLineEnd(at); }
  std::uint64_t NowMs() override { return real_->NowMs(); }
  void Pause(std::uint16_t ms) override {
    if (mode_ == "wait" && !displayOpen_) return;
    real_->Pause(ms);
  }
  bool WaitForKey() override { return real_->WaitForKey(); }
  platform::LocalTime Now() override { return real_->Now(); }
  void SpeakerOn(std::uint16_t hz) override { real_->SpeakerOn(hz); }
  void SpeakerOff() override { real_->SpeakerOff(); }
  void* Allocate(std::uint16_t bytes) override { return real_->Allocate(bytes); }
  [[noreturn]] void End(int code) override {
    real_->End(code);
    std::abort();
  }

  std::unique_ptr<platform::Display> OpenDisplay() override {
    if (mode_ == "prelude") Report("prelude: %.1f ms (nominal 3825 ms)\n", Since(started_) * 1000);
    auto display = real_->OpenDisplay();
    std::fprintf(stderr, "display: %s\n", display ? "found" : "none");
    displayOpen_ = display != nullptr;
    opened_ = Clock::now();
    cpuAtOpen_ = CpuSeconds();
    if (mode_ == "wait" && displayOpen_) WatchTheWait();
    return display;
  }

  void GiveTime() override {
    real_->GiveTime();
    if (SweepAngle != 360 || !sweeping_) {
      // At code 1 the count starts a second after the window opened, as the floor's
      // does: what the window costs once (its making, the first whole picture) is not a
      // cost per second, and is printed on its own.
      if (!sweeping_ && (mode_ == "idle" ? Since(opened_) >= 1 : SweepAngle == 360)) Begin();
      ++steps_;
      return;
    }
    // A new revolution begins.
    ++revolutions_;
    if (mode_ == "revolution" && static_cast<double>(revolutions_) >= amount_)
      Report("revolution at unit 1: %.1f ms (nominal 722 ms of pauses)\n",
             Since(begun_) * 1000 / static_cast<double>(revolutions_));
    ++steps_;
    Check();
  }

 private:
  // The program spends the measured time in one pause, so a second thread measures it
  // and ends the process.
  void WatchTheWait() {
    std::thread([amount = amount_] {
      std::this_thread::sleep_for(std::chrono::seconds(1));
      const double cpu = CpuSeconds();
      const Clock::time_point from = Clock::now();
      std::this_thread::sleep_for(std::chrono::duration<double>(amount));
      std::fprintf(stderr, "CPU seconds per wall second at code -1: %.4f\n", (CpuSeconds() - cpu) / Since(from));
      std::fprintf(stderr, "peak resident memory: %ld KiB\n", PeakKilobytes());
      std::fflush(stderr);
      std::_Exit(0);
    }).detach();
  }

  void Begin() {
    sweeping_ = true;
    begun_ = Clock::now();
    cpuAtBegin_ = CpuSeconds();
    if (mode_ == "idle")
      std::fprintf(stderr, "CPU ms in the window's first second at unit 1: %.1f\n", (cpuAtBegin_ - cpuAtOpen_) * 1000);
  }

  void Check() {
    const double wall = Since(begun_);
    if (mode_ == "steps" && wall >= amount_) Report("sweep steps/s at unit 0: %.0f\n", static_cast<double>(steps_) / wall);
    if (mode_ == "idle" && wall >= amount_)
      Report("CPU seconds per wall second at unit 1: %.4f\n", (CpuSeconds() - cpuAtBegin_) / wall);
  }

  template <typename... Args>
  [[noreturn]] void Report(const char* format, Args... args) {
    std::fprintf(stderr, format, args...);
    std::fprintf(stderr, "peak resident memory: %ld KiB\n", PeakKilobytes());
    real_->End(0);
    std::abort();
  }

  std::unique_ptr<platform::Machine> real_;
  std::string mode_;
  double amount_;
  Clock::time_point started_, begun_, opened_;
  double cpuAtBegin_ = 0;
  double cpuAtOpen_ = 0;
  bool sweeping_ = false;
  bool displayOpen_ = false;
  long steps_ = 0;
  long revolutions_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "steps";
  const double amount = argc > 2 ? std::atof(argv[2]) : 5;
#ifdef RADARSCOPE_SETTINGS
  // The variables as the program reads them (RADARSCOPE_DISPLAY); the figures go to
  // standard error, whatever it is.
  platform::settings::Settings settings =
      platform::settings::ReadCommandLine(
          {}, [](const char* name) { return std::getenv(name); }, platform::DeviceChoices())
          .settings;
  settings.verbose = true;
  platform::InstallMachine(std::make_unique<Observer>(platform::StartRealMachine(settings), mode, amount));
#else
  platform::InstallMachine(std::make_unique<Observer>(platform::StartRealMachine(), mode, amount));
#endif
  const char* code = mode == "steps" ? "0\r" : mode == "wait" ? "-1\r" : "1\r";
  for (char c : std::string(code)) platform::keys::Push(static_cast<std::uint8_t>(c));
  RunProgram();
}

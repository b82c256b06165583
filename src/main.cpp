#include <cstdio>
#include <ctime>
#include <string>

#include "machines/real/CommandLine.h"
#include "machines/real/RealMachine.h"
#include "machines/sim/Clip.h"
#include "program/Program.h"
#include "runtime/CurrentMachine.h"

namespace {

// --record: the clip taken on the simulated machine, from --at or from now.
int RecordClip(const platform::settings::Settings& settings) {
  platform::sim::ClipRequest request{settings.record, {}, settings.recordCode, settings.recordSeconds};
  if (settings.at) {
    const auto& at = *settings.at;
    request.start = {at.year, at.month, at.day, 0, at.hour, at.minute, at.second, 0};
  } else {
    const std::time_t now = std::time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    request.start = {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_wday,
                     local.tm_hour,        local.tm_min,     local.tm_sec,  0};
  }
  std::string error;
  if (platform::sim::RecordClip(request, RunProgram, stderr, error)) return 0;
  std::fprintf(stderr, "radarscope: %s\n", error.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  platform::settings::Settings settings = platform::ReadSettings(argc, argv);
  if (!settings.record.empty()) return RecordClip(settings);
  if (settings.screensaver) {
    settings.speaker = "silent";
    settings.fullscreen = settings.windowId == 0;
    platform::InstallMachine(platform::StartRealMachine(settings));
    RunRadarScreen();
  }
  platform::InstallMachine(platform::StartRealMachine(settings));
  RunProgram();
}

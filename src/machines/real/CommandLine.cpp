#include "machines/real/CommandLine.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "core/settings/CommandLine.h"
#include "machines/real/Devices.h"
#include "machines/real/terminal/Terminal.h"

namespace platform {
namespace {

// `hold`: an error's line waits on the terminal for Enter (--hold).
[[noreturn]] void Answer(std::string_view text, std::FILE* stream, int code, bool hold = false) {
  const bool written = std::fwrite(text.data(), 1, text.size(), stream) == text.size() && std::fflush(stream) == 0;
  if (written && hold) terminal::HoldForEnter(true);
  std::exit(written ? code : (code == 0 ? 101 : code));
}

}  // namespace

settings::Settings ReadSettings(int argc, char** argv) {
  const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const settings::Choices choices = DeviceChoices();
  settings::Outcome outcome = settings::ReadCommandLine(
      arguments, [](const char* name) { return std::getenv(name); }, choices);
  switch (outcome.kind) {
    case settings::Outcome::Kind::Help: Answer(settings::Usage(choices), stdout, 0);
    case settings::Outcome::Kind::Version: Answer("radarscope " RADARSCOPE_VERSION "\n", stdout, 0);
    case settings::Outcome::Kind::Error: Answer(outcome.message + "\n", stderr, 2, outcome.settings.holdOnError);
    case settings::Outcome::Kind::Run: break;
  }
  return std::move(outcome.settings);
}

}  // namespace platform

#include "devices/SpeakerDriver.h"

namespace platform {

const SpeakerDriver* OpenSpeaker(std::span<const SpeakerDriver> drivers, std::string_view wanted) {
  for (const SpeakerDriver& driver : drivers) {
    if (wanted.empty() ? driver.onlyNamed : wanted != driver.name) continue;
    if (driver.open()) return &driver;
    if (!wanted.empty()) return nullptr;
  }
  return wanted.empty() ? &audio::Silent : nullptr;
}

}  // namespace platform

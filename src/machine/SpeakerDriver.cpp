#include "machine/SpeakerDriver.h"

namespace platform {

const SpeakerDriver& OpenSpeaker(std::span<const SpeakerDriver> drivers) {
  for (const SpeakerDriver& driver : drivers) {
    if (driver.open()) return driver;
  }
  return audio::Silent;
}

}  // namespace platform

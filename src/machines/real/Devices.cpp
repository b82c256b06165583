#include "machines/real/Devices.h"

#include "machines/real/audio/Audio.h"
#include "machines/real/termdisplay/Kitty.h"
#include "machines/real/termdisplay/Sixel.h"
#include "machines/real/termdisplay/Symbols.h"
#include "machines/real/window/Window.h"

namespace platform {
namespace {

// The window where there is a graphical display, else the best the terminal shows;
// quarters only by name.
constexpr DisplayDriver Displays[] = {
    {"window", window::Open},
    {"kitty", termdisplay::OpenKitty},
    {"sixel", termdisplay::OpenSixel},
    {"symbols", termdisplay::OpenSymbols},
    {"quarters", termdisplay::OpenQuarters},
};

// The sound card, else silence.
constexpr SpeakerDriver Speakers[] = {audio::SdlSpeaker, audio::Silent};

}  // namespace

std::span<const DisplayDriver> DisplayTable() { return Displays; }
std::span<const SpeakerDriver> SpeakerTable() { return Speakers; }

settings::Choices DeviceChoices() {
  settings::Choices choices;
  for (const DisplayDriver& driver : Displays) choices.displays.emplace_back(driver.name);
  for (const SpeakerDriver& driver : Speakers) choices.speakers.emplace_back(driver.name);
  return choices;
}

}  // namespace platform

#pragma once
// A speaker driver: one kind of sound device playing the PC speaker's tones. A machine
// keeps a table of them, tried in order at start-up until one opens, or the one the
// user names; the table ends with the silent driver, which opens anywhere, so the run
// goes on without sound.

#include <cstdint>
#include <span>
#include <string_view>

namespace platform {

struct SpeakerDriver {
  const char* name;
  // Called once at start-up. False when this kind of device cannot be had here, or did
  // not answer in time; the other calls come only after it returned true.
  bool (*open)();
  // The speaker sounds `hertz` (1 to 65535) from now on; a new frequency while a tone
  // sounds changes its pitch without a gap.
  void (*tone)(std::uint16_t hertz);
  // Silences the speaker.
  void (*off)();
  // Called when the program stops for Ctrl+Z and when it continues: meanwhile the
  // device plays silence; on resuming, a tone that was sounding sounds again.
  void (*suspend)();
  void (*resume)();
  // Called while the speaker is off, once it has been silent a while: the device may
  // stand still altogether (a device playing silence still costs time). `wake` comes
  // just before the next tone and brings it back at once: the tone then starts as if
  // it had never stopped.
  void (*rest)();
  void (*wake)();
  // Called at program end: stops the sound and gives the device back; at rest too.
  void (*close)();
  // No call may wait long on the device: one that stops answering must not hold up
  // the program, its pauses or its end.

  // Opened only when the user names it, never in the usual order (a driver that writes
  // a file, say).
  bool onlyNamed = false;
};

namespace audio {

// The last entry of every speaker table: no device, and every call does nothing.
inline constexpr SpeakerDriver Silent{
    "silent", [] { return true; }, [](std::uint16_t) {}, [] {}, [] {}, [] {}, [] {}, [] {}, [] {}};

}  // namespace audio

// Opens the driver of `drivers` that `wanted` names; nullptr when it cannot be had
// here (or none is so named). With nothing wanted, the first that can be had in the
// table's order, passing over those opened only by name; the silent one when none.
const SpeakerDriver* OpenSpeaker(std::span<const SpeakerDriver> drivers, std::string_view wanted = {});

}  // namespace platform

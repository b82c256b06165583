#pragma once
// The PC speaker on the sound card: an SDL2 audio stream playing a square wave.
//
// Each call is stamped with the monotonic time it was made and queued; the audio
// callback places it on its own sample of the stream, a fixed latency after the
// call, so tones, gaps and pitch changes keep the lengths the program gave them.
//
// No call here waits on the sound library's device: the program's thread only queues
// events and sets flags, and the device is opened and closed on threads of their own,
// each waited for a bounded time. A sound server that stops answering holds those
// threads and SDL's own, never the program.

#include <cstdint>

#include "devices/SpeakerDriver.h"

namespace platform::audio {

// False when there is no audio device (no sound card, no sound server), or when the
// library did not open one within 200 ms (a server that does not answer, an output
// that blocks): the run then goes on without it.
bool Open();

// Hertz; 0 is the same as Off.
void Tone(std::uint16_t hertz);
void Off();

// While suspended the stream plays silence and the tone keeps its place; the stream's
// clock anchors afresh on resuming.
void Suspend();
void Resume();

// At rest the audio callback holds its thread until woken, so nothing wakes while
// nothing sounds; waking lets it go at once and the stream's clock anchors afresh.
// Only while the speaker is off.
void Rest();
void Wake();

// Stops the stream and closes the device, waiting for that at most 50 ms: a device
// that does not answer is left open (the process is about to end).
void Close();

// The speaker table's entry for this device.
inline constexpr SpeakerDriver SdlSpeaker{"sdl", Open, Tone, Off, Suspend, Resume, Rest, Wake, Close};

}  // namespace platform::audio

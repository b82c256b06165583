#pragma once
// The PC speaker on the sound card: an SDL2 audio stream playing a square wave.
//
// Each call is stamped with the monotonic time it was made and queued; the audio
// callback places it on its own sample of the stream, a fixed latency after the
// call, so tones, gaps and pitch changes keep the lengths the program gave them.
// Without an audio device every call does nothing: the run goes on in silence.

#include <cstdint>

namespace platform::audio {

// Called once at start-up by the real machine. False when there is no audio device.
bool Open();

// The speaker sounds `hertz` from now on; a new frequency while a tone sounds changes
// its pitch without a gap. Hertz; 0 is the same as Off.
void Tone(std::uint16_t hertz);

// Silences the speaker.
void Off();

// Called when the program is stopped (Ctrl+Z: true) and continued (false). While
// paused the stream plays silence; on resuming, a tone that was sounding sounds again.
// Async-signal-safe: it may be called from the SIGTSTP and SIGCONT handlers.
void Pause(bool paused);

// Called at program end: stops the stream and closes the device.
void Close();

}  // namespace platform::audio

#pragma once
// The page's speaker: Web Audio, a square wave at the native synth's level with its
// ramps, each change placed on the audio clock (sound.js). It opens wherever the
// browser has Web Audio; the sound itself starts with the first key press, as browsers
// want a gesture before they play anything.

#include "devices/SpeakerDriver.h"
#include "machines/web/Page.h"

namespace platform::web {

inline constexpr SpeakerDriver PageSpeaker{
    "web-audio",
    [] { return page::HasAudio(); },
    [](std::uint16_t hertz) { page::Speaker(hertz); },
    [] { page::Speaker(0); },
    [] {},  // a page is never stopped and continued as a terminal program is
    [] {},
    [] { page::RestSpeaker(); },  // the audio context suspended through a long silence
    [] { page::WakeSpeaker(); },
    [] { page::CloseSpeaker(); },
};

}  // namespace platform::web

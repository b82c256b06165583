#include "platform/audio/QuietSpeaker.h"

#include <algorithm>

namespace platform::audio {

void QuietSpeaker::Tone(std::uint16_t hertz, std::int64_t nowUs) {
  if (hertz == 0) return Off(nowUs);
  if (closed_) return;
  Wake();
  sounding_ = true;
  driver_.tone(hertz);
}

void QuietSpeaker::Off(std::int64_t nowUs) {
  if (closed_ || resting_) return;  // a resting device is silent already
  if (sounding_) offUs_ = nowUs;
  sounding_ = false;
  driver_.off();
}

std::int64_t QuietSpeaker::Pausing(std::int64_t nowUs, std::int64_t targetUs) {
  if (closed_ || sounding_) return targetUs;
  if (resting_) {
    if (targetUs - nowUs > WakeLeadUs) return targetUs - WakeLeadUs;
    Wake();
    return targetUs;
  }
  // The last tone's end must have been played before the device rests.
  const std::int64_t restFrom = std::max(nowUs, offUs_ + DrainUs);
  if (targetUs - restFrom <= LeastRestUs) return targetUs;
  if (nowUs < restFrom) return restFrom;
  driver_.rest();
  resting_ = true;
  return targetUs - WakeLeadUs;
}

void QuietSpeaker::Wake() {
  if (!resting_) return;
  resting_ = false;
  driver_.wake();
}

void QuietSpeaker::Close() {
  if (closed_) return;
  closed_ = true;
  resting_ = false;
  driver_.close();
}

}  // namespace platform::audio

#include "devices/RestingSpeaker.h"

namespace platform::audio {

void RestingSpeaker::Tone(std::uint16_t hertz, std::int64_t nowUs) {
  if (hertz == 0) return Off(nowUs);
  if (closed_) return;
  Wake();
  sounding_ = true;
  driver_.tone(hertz);
}

void RestingSpeaker::Off(std::int64_t nowUs) {
  if (closed_ || resting_) return;  // a resting device is silent already
  if (sounding_) offUs_ = nowUs;
  sounding_ = false;
  driver_.off();
}

std::int64_t RestingSpeaker::Idle(std::int64_t nowUs) {
  if (closed_ || sounding_ || resting_) return INT64_MAX;
  const std::int64_t restFrom = offUs_ + IdleUs;
  if (nowUs < restFrom) return restFrom;
  driver_.rest();
  resting_ = true;
  return INT64_MAX;
}

void RestingSpeaker::Wake() {
  if (!resting_) return;
  resting_ = false;
  driver_.wake();
}

void RestingSpeaker::Close() {
  if (closed_) return;
  closed_ = true;
  resting_ = false;
  driver_.close();
}

}  // namespace platform::audio

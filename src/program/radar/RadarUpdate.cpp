#include <string>

#include "program/RunState.h"
#include "program/radar/Radar.h"
#include "runtime/Clock.h"
#include "runtime/Graphics.h"
#include "runtime/Pause.h"
#include "runtime/Speaker.h"

namespace {

// Plain decimal, with a "0" in front of a single digit.
std::string TwoDigits(std::uint16_t Value) {
  std::string Text = std::to_string(Value);
  if (Text.size() == 1) Text = "0" + Text;
  return Text;
}

void ShowMessage(const char* Line1, const char* Line2, const char* Line3) {
  SetColor(12);
  OutTextXY(1, 50, Line1);
  OutTextXY(1, 65, Line2);
  OutTextXY(1, 80, Line3);
}

void WipeMessage() {
  SetFillStyle(SolidFill, 0);
  Bar(1, 40, 190, 90);
}

}  // namespace

void SoundAlert() {
  Sound(1000);
  Delay(PauseLength(DelayUnit, 100));
  Sound(1500);
  Delay(PauseLength(DelayUnit, 100));
  Sound(1000);
  Delay(PauseLength(DelayUnit, 100));
  Sound(1500);
  Delay(PauseLength(DelayUnit, 100));
  Sound(1000);
  Delay(PauseLength(DelayUnit, 100));
  NoSound();
}

void RadarUpdate() {
  // The clock panel.
  TargetX = 230;
  TargetY = 80;
  SetTextStyle(DefaultFont, HorizontalDirection, 1);
  SetFillStyle(SolidFill, 0);
  Time = GetTime();
  if (Time.Hour >= 18) ++EveningTicks;
  if (Time.Hour >= 18) ++TrackSpeed;
  TimeText = TwoDigits(Time.Hour) + ":" + TwoDigits(Time.Minute) + ":" + TwoDigits(Time.Second);
  Bar(1, 400, 160, 420);
  SetColor(12);
  Rectangle(25, 370, 120, 410);
  SetColor(9);
  OutTextXY(30, 380, "Time:");
  OutTextXY(30, 400, TimeText);

  // The gate: warm-up, the start date, the evening.
  if (EveningTicks <= 10) return;
  if (StartDate.Month != 12) TrackStopped = true;
  if (StartDate.Day != 24) TrackStopped = true;
  if (TrackStopped) return;
  if (Time.Hour < 18) return;

  // The target track.
  TargetX = static_cast<std::int16_t>(230 + TrackSpeed);
  TargetY = static_cast<std::int16_t>(80 + TrackSpeed);
  ++MessageStep;
  if (MessageStep == 5) {
    SoundAlert();
    ShowMessage("Acquired unknown object", "in sector, alerting ", "air command");
  }
  if (MessageStep == 15) {
    SoundAlert();
    WipeMessage();
    ShowMessage("Target consists of", "1 large object and", "9 tiny objects");
  }
  if (MessageStep == 25) {
    SoundAlert();
    WipeMessage();
    ShowMessage("Analysis consistant", "with flight plan filed", "by S. Claus id #42a987");
  }
  if (MessageStep == 35) {
    SoundAlert();
    WipeMessage();
    ShowMessage("Command directs to", "continue tracking", "do not intercept");
  }
  if (TrackSpeed <= 204) {
    PutImage(TargetX - 1, TargetY - 1, BlankImage, CopyPut);
    PutImage(TargetX, TargetY, TargetImage, CopyPut);
  }
  if (TrackSpeed == 204) {
    PutImage(TargetX, TargetY, BlankImage, CopyPut);
    TrackStopped = true;
  }
}

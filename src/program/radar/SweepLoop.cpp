#include "program/RunState.h"
#include "program/radar/Radar.h"
#include "runtime/Graphics.h"
#include "runtime/Keyboard.h"
#include "runtime/Pause.h"
#include "runtime/ProgramEnd.h"

void SweepLoop() {
  for (;;) {
    for (SweepAngle = 360; SweepAngle >= 0; --SweepAngle) {
      if (SweepAngle == 360 || SweepAngle == 300 || SweepAngle == 240 || SweepAngle == 180 ||
          SweepAngle == 120 || SweepAngle == 60)
        RadarUpdate();
      SetLineStyle(SolidLine, 0, NormalWidth);
      if (KeyPressed()) {
        LastKey = ReadKey();
        if (LastKey == 'q') Halt(0);
      }
      SetColor(9);
      SetFillStyle(SolidFill, 9);
      PieSlice(300, 240, SweepAngle, SweepAngle + 1, 179);
      SetColor(0);
      SetFillStyle(SolidFill, 0);
      PieSlice(300, 240, SweepAngle, SweepAngle + 1, 179);
      Delay(PauseLength(DelayUnit, 2));
    }
  }
}

#include "program/Program.h"

#include "program/prelude/Prelude.h"
#include "program/radar/Radar.h"
#include "program/RunState.h"

void RunProgram() {
  DialUpPrelude();
  RadarScreenSetup();
  SweepLoop();
}

void RunRadarScreen() {
  DelayUnit = 1;
  RadarScreenSetup();
  SweepLoop();
}

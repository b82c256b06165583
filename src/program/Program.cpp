#include "program/Program.h"

#include "program/RunState.h"
#include "program/prelude/Prelude.h"
#include "program/radar/Radar.h"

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

#include "program/Program.h"

#include "program/prelude/Prelude.h"
#include "program/radar/Radar.h"

void RunProgram() {
  DialUpPrelude();
  RadarScreenSetup();
  SweepLoop();
}

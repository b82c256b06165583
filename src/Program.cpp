#include "Program.h"

#include "prelude/Prelude.h"
#include "radar/Radar.h"

void RunProgram() {
  DialUpPrelude();
  RadarScreenSetup();
  SweepLoop();
}

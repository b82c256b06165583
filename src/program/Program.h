#pragma once
// The phases of the run, in order: prelude, radar screen, sweep. Never returns.
void RunProgram();

// The radar screen and its sweep alone, at the original pace, as after a prelude
// answered with 1 (for a screensaver). Never returns.
void RunRadarScreen();

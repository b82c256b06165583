#pragma once
// The phases of the run, in order: prelude, radar screen, sweep. Never returns.
void RunProgram();

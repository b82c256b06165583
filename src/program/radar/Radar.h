#pragma once
// The radar screen: its setup, the target sprite, the periodic update and the sweep.

// Takes the start date, starts graphics, draws the static screen, prepares the
// target, gives the tracking state its start values.
void RadarScreenSetup();

// Draws the target pattern, captures it into TargetImage and a black patch into
// BlankImage, and wipes the pattern off again.
void PrepareTarget();

// Six times a revolution: the clock panel, then on Christmas Eve the target track.
void RadarUpdate();

// The alert warble: 1000, 1500, 1000, 1500, 1000 Hz, DelayUnit × 100 ms each.
void SoundAlert();

// Turns the beam forever; "q" ends the program.
void SweepLoop();

#pragma once
// The calls into the page's script: each is one function of `Module.page` in the
// program's worker (worker.js), which hands what is shown and sounded to the page
// (page.js).

#include <cstdint>

#include "core/raster/Framebuffer.h"

namespace platform::web::page {

// The console: row (1-25) now reads `utf8` (80 characters); the cursor is at
// (column, row), 1-based.
void SetConsoleRow(int row, const char* utf8);
void SetCursor(int column, int row);

// Graphics start: the monitor area shows the canvas from now on. `palette`: the 16
// colours as the picture's RGBA bytes, colour n at byte 4n; `picture`: the 640 × 480
// RGBA picture, kept there as it changes (for the saved and the recorded picture).
void ShowScreen(const std::uint8_t* palette, const std::uint8_t* picture);
// The picture changed inside `changed` (empty: only its size as shown changed); the
// canvas is to show `shown`, `width` × `height` RGBA (the picture itself at 640 × 480,
// else the picture shrunk), changed inside `shownBox`. The browser shows it at its
// next frame.
void PictureChanged(const raster::Rect& changed, const std::uint32_t* shown, int width, int height,
                    const raster::Rect& shownBox);
// The texts that stand in the picture now, for reading: one a line, oldest first,
// each as "x y text" (pixels of its first cell; a character no longer shown is a
// space). Called when they change.
void SetScreenTexts(const char* utf8);

// Whether the browser has Web Audio.
bool HasAudio();
// The speaker at `hertz` from now on (0: off).
void Speaker(int hertz);
// Silences the speaker for good (program end).
void CloseSpeaker();
// Called in a long silence: the page may suspend its audio; `WakeSpeaker` brings it
// back before the next tone.
void RestSpeaker();
void WakeSpeaker();

// The page's local time (the clock set by `?at=` if given) `aheadMs` from now: year,
// month 1-12, day, day of week (0 = Sunday), hour, minute, second, hundredths.
void LocalTime(double aheadMs, int* fields);

// Milliseconds on the page's monotonic clock.
double NowMs();

// Hands control to the browser for up to `ms` (negative: until a key or an event
// wakes the program); 0 lets the browser paint and handle events and comes back.
void Wait(double ms);

// The program ended with the exit code: the page says so and offers to start again.
void Ended(int exitCode);

// Hands control to the browser for good.
[[noreturn]] void Stop();

}  // namespace platform::web::page

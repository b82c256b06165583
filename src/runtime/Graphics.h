#pragma once
// The graphics screen: 640 × 480 pixels in 16 colours, (0, 0) at the top left, x to
// the right, y downwards. Rectangles are given by two corners, both included.
// Drawing is synchronous into the framebuffer; displays show it when the program
// gives the platform time.
//
// Until InitGraph has found a display, every other call here writes
// "BGI Error: Graphics not initialized (use InitGraph)" and a line end on the text
// console and ends the program with exit code 1.

#include <cstdint>
#include <string_view>

// Drivers and modes.
constexpr std::int16_t Detect = 0;
constexpr std::int16_t VgaDriver = 9;
constexpr std::int16_t VgaHiMode = 2;  // 640 × 480, 16 colours
constexpr std::int16_t NotDetected = -2;

// Fill patterns, line styles, fonts, text directions, stamping modes.
constexpr std::uint16_t EmptyFill = 0;
constexpr std::uint16_t SolidFill = 1;
constexpr std::uint16_t SolidLine = 0;
constexpr std::uint16_t NormalWidth = 1;
constexpr std::uint16_t DefaultFont = 0;
constexpr std::uint16_t HorizontalDirection = 0;
constexpr std::uint16_t CopyPut = 0;

// Starts graphics. Driver Detect finds the display (a window,
// else the terminal itself); Driver and Mode receive what was chosen, or Driver
// NotDetected when there is none. Path names the driver directory; no file is read.
// Graphics start leaves a black screen, drawing colour 15, solid fill in 15, solid
// lines of thickness 1, the default font horizontal at size 1.
void InitGraph(std::int16_t& Driver, std::int16_t& Mode, std::string_view Path);

// Sets the mode up again; the drawing settings return to their defaults.
void SetGraphMode(std::int16_t Mode);

// Drawing settings.
void SetColor(std::uint8_t Color);                                 // 0 to 15
void SetFillStyle(std::uint16_t Pattern, std::uint8_t Color);      // only SolidFill is drawn solid
void SetLineStyle(std::uint16_t Style, std::uint16_t Pattern, std::uint16_t Thickness);
void SetTextStyle(std::uint16_t Font, std::uint16_t Direction, std::uint16_t Size);

// Text in the drawing colour; (X, Y) is the top-left corner of the first 8 × 8 cell.
void OutTextXY(int X, int Y, std::string_view Text);

// Outline in the drawing colour.
void Rectangle(int X1, int Y1, int X2, int Y2);

// Filled with the fill setting, no outline.
void Bar(int X1, int Y1, int X2, int Y2);

// Outline in the drawing colour.
void Circle(int X, int Y, int Radius);

// Filled with the fill setting and outlined (both radii and the arc) in the drawing
// colour. Degrees counter-clockwise from 3 o'clock; 360 and 361 are 0 and 1.
void PieSlice(int X, int Y, int StartAngle, int EndAngle, int Radius);

// One pixel in the given colour.
void PutPixel(int X, int Y, std::uint8_t Color);

// Bytes an image buffer of the rectangle takes.
std::uint16_t ImageSize(int X1, int Y1, int X2, int Y2);

// Captures the rectangle into Buffer (of ImageSize bytes). A null Buffer: nothing.
void GetImage(int X1, int Y1, int X2, int Y2, void* Buffer);

// Stamps Buffer with its top-left corner at (X, Y); CopyPut replaces every pixel of
// the box, black ones included. A null Buffer: nothing.
void PutImage(int X, int Y, const void* Buffer, std::uint16_t Mode);

#include "runtime/Graphics.h"

#include <algorithm>

#include "core/raster/Draw.h"
#include "core/raster/Shape.h"
#include "present/Presenter.h"
#include "runtime/ConsoleInternal.h"
#include "runtime/CurrentMachine.h"
#include "runtime/GraphicsInternal.h"

namespace platform::graphics {
namespace {

constexpr std::size_t MaxText = 255;

struct Settings {
  std::uint8_t color = 15;
  std::uint16_t fillPattern = SolidFill;
  std::uint8_t fillColor = 15;
  std::uint16_t lineStyle = SolidLine;
  std::uint16_t linePattern = 0;
  std::uint16_t thickness = NormalWidth;
  std::uint16_t font = DefaultFont;
  std::uint16_t direction = HorizontalDirection;
  std::uint16_t charSize = 1;
};

// A run's graphics: started by InitGraph, with its settings.
struct State {
  bool started = false;
  Settings settings;
};
State state;
Settings& settings = state.settings;  // the settings of the run's graphics

// The first graphics request made without a display ends the program.
void RequireStarted() {
  if (state.started) return;
  console::Fail("BGI Error: Graphics not initialized (use InitGraph)", 1);
}

raster::Framebuffer& Fb() { return presenter::Framebuffer(); }

// Only the solid pattern is drawn as such; the empty pattern fills with black.
std::uint8_t FillColor() { return settings.fillPattern == EmptyFill ? 0 : settings.fillColor; }

// Every drawing tells the presenter first what it draws: a shape, or something that
// is none (text, image stamps, clearing the screen).
void DrawOther() { presenter::Drawing(raster::Shape{}); }

void PaintShape(const raster::Shape& shape) {
  presenter::Drawing(shape);
  raster::Draw(Fb(), shape);
}

void PaintText(int x, int y, std::string_view text, std::uint8_t color) {
  DrawOther();
  raster::Text(Fb(), x, y, text, color);
  presenter::Texts().Add(x, y, text, color);
}

void PaintImage(int x, int y, const void* image) {
  DrawOther();
  raster::Stamp(Fb(), x, y, image);
}

}  // namespace

const Canvas Picture{.shape = PaintShape, .text = PaintText, .image = PaintImage};

namespace {

Canvas canvas = Picture;  // where the run's drawing goes

void Draw(const raster::Shape& shape) { canvas.shape(shape); }

// A black screen with no text on it.
void ClearScreen() {
  DrawOther();
  Fb().Clear();
  presenter::Texts().Clear();
}

}  // namespace

void Reset() {
  state = {};
  presenter::Reset();
}

bool Started() { return state.started; }

void DrawOn(const Canvas& used) { canvas = used; }

}  // namespace platform::graphics

using namespace platform;
using namespace platform::graphics;

void InitGraph(std::int16_t& Driver, std::int16_t& Mode, std::string_view /*Path*/) {
  std::unique_ptr<Display> display = CurrentMachine().OpenDisplay();
  if (!display) {
    Driver = NotDetected;
    return;
  }
  presenter::Attach(std::move(display));
  ClearScreen();
  state = {.started = true, .settings = {}};
  Driver = VgaDriver;
  Mode = VgaHiMode;
}

void SetGraphMode(std::int16_t /*Mode*/) {
  RequireStarted();
  ClearScreen();
  settings = {};
}

void SetColor(std::uint8_t Color) {
  RequireStarted();
  settings.color = Color & 15;
}

void SetFillStyle(std::uint16_t Pattern, std::uint8_t Color) {
  RequireStarted();
  settings.fillPattern = Pattern;
  settings.fillColor = Color & 15;
}

void SetLineStyle(std::uint16_t Style, std::uint16_t Pattern, std::uint16_t Thickness) {
  RequireStarted();
  settings.lineStyle = Style;
  settings.linePattern = Pattern;
  settings.thickness = Thickness;
}

void SetTextStyle(std::uint16_t Font, std::uint16_t Direction, std::uint16_t Size) {
  RequireStarted();
  settings.font = Font;
  settings.direction = Direction;
  settings.charSize = Size;
}

void OutTextXY(int X, int Y, std::string_view Text) {
  RequireStarted();
  canvas.text(X, Y, Text.substr(0, std::min(Text.size(), MaxText)), settings.color);
}

void Rectangle(int X1, int Y1, int X2, int Y2) {
  RequireStarted();
  Draw({.kind = raster::Shape::Kind::Rectangle, .x = X1, .y = Y1, .x2 = X2, .y2 = Y2, .color = settings.color});
}

void Bar(int X1, int Y1, int X2, int Y2) {
  RequireStarted();
  Draw({.kind = raster::Shape::Kind::Bar, .x = X1, .y = Y1, .x2 = X2, .y2 = Y2, .fill = FillColor()});
}

void Circle(int X, int Y, int Radius) {
  RequireStarted();
  Draw({.kind = raster::Shape::Kind::Circle, .x = X, .y = Y, .radius = Radius, .color = settings.color});
}

void PieSlice(int X, int Y, int StartAngle, int EndAngle, int Radius) {
  RequireStarted();
  Draw({.kind = raster::Shape::Kind::PieSlice,
        .x = X,
        .y = Y,
        .startDeg = StartAngle,
        .endDeg = EndAngle,
        .radius = Radius,
        .color = settings.color,
        .fill = FillColor()});
}

void PutPixel(int X, int Y, std::uint8_t Color) {
  RequireStarted();
  Draw({.kind = raster::Shape::Kind::Pixel, .x = X, .y = Y, .color = static_cast<std::uint8_t>(Color & 15)});
}

std::uint16_t ImageSize(int X1, int Y1, int X2, int Y2) {
  RequireStarted();
  return raster::ImageBytes(X1, Y1, X2, Y2);
}

void GetImage(int X1, int Y1, int X2, int Y2, void* Buffer) {
  RequireStarted();
  raster::Capture(Fb(), X1, Y1, X2, Y2, Buffer);
}

void PutImage(int X, int Y, const void* Buffer, std::uint16_t /*Mode*/) {
  RequireStarted();
  canvas.image(X, Y, Buffer);
}

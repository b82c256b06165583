#include "core/raster/Shape.h"

#include "core/raster/Draw.h"

namespace platform::raster {

void Draw(Framebuffer& fb, const Shape& shape) {
  switch (shape.kind) {
    case Shape::Kind::Other:
      return;
    case Shape::Kind::Pixel:
      fb.Set(shape.x, shape.y, shape.color);
      return;
    case Shape::Kind::Rectangle:
      RectangleOutline(fb, shape.x, shape.y, shape.x2, shape.y2, shape.color);
      return;
    case Shape::Kind::Bar:
      FilledBar(fb, shape.x, shape.y, shape.x2, shape.y2, shape.fill);
      return;
    case Shape::Kind::Circle:
      CircleOutline(fb, shape.x, shape.y, shape.radius, shape.color);
      return;
    case Shape::Kind::PieSlice:
      PieSlice(fb, shape.x, shape.y, shape.startDeg, shape.endDeg, shape.radius, shape.color, true, shape.fill);
      return;
  }
}

}  // namespace platform::raster

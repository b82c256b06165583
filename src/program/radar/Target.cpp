#include "program/RunState.h"
#include "program/radar/Radar.h"
#include "runtime/Graphics.h"
#include "runtime/Memory.h"

void PrepareTarget() {
  ImageBytes = ImageSize(230, 90, 260, 110);

  // The large object.
  SetColor(15);
  Circle(236, 94, 1);

  // The nine tiny objects, falling to the lower right, the red one at their head.
  PutPixel(242, 96, 15);
  PutPixel(242, 98, 15);
  PutPixel(246, 98, 15);
  PutPixel(246, 100, 15);
  PutPixel(250, 100, 15);
  PutPixel(250, 102, 15);
  PutPixel(254, 102, 15);
  PutPixel(254, 104, 15);
  PutPixel(257, 105, 12);

  TargetImage = GetMem(ImageBytes);
  ImageBytes = ImageSize(1, 1, 30, 30);
  BlankImage = GetMem(ImageBytes);

  GetImage(230, 90, 260, 110, TargetImage);
  GetImage(1, 1, 30, 30, BlankImage);

  PutImage(234, 93, BlankImage, CopyPut);
}

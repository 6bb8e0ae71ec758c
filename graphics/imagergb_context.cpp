// The memory RGB context. Its canvases always draw through the simulation,
// which is why rzSimulate leaves them alone. The driver itself is not part
// of the library yet: creating a canvas on this context yields none.
#include "graphics/rz.h"

namespace {
void createCanvas(RzCanvasRecord*, void*) {}  // leaves driverData null: refused
RzContext imageRGB = {0xF3FFFFFAu, createCanvas, nullptr, nullptr, nullptr};
RzContext* imageRGBWord = &imageRGB;
}  // namespace

RzContext** rzContextImageRGB() { return &imageRGBWord; }

// The picture library's entry: the build order and the naming step.
#include "app/icons.h"

#include "app/icon_grid.h"
#include "toolkit/vok.h"

#include <cstdarg>

VokElement* appIconImage(const IconGrid& grid) {
  return VokCreateImage(APP_ICON_SIZE, APP_ICON_SIZE, grid.pixels);
}

VokElement* appImageSetAndName(VokElement* image, const char* name, ...) {
  va_list args;
  va_start(args, name);
  // The arguments are read in pairs, so the ending null must stand where an attribute name would:
  // "0", "BGCOLOR", nullptr sets one pair and stops. Without it va_arg would read past the
  // arguments given, which is undefined.
  while (const char* attribute = va_arg(args, const char*)) {
    const char* value = va_arg(args, const char*);
    VokSetAttribute(image, attribute, value);
  }
  va_end(args);
  if (name) VokSetName(name, image);
  return image;
}

void appLoadIcons() {
  VokElement* (*const builders[])() = {
      appIconNew,
      appIconOpen,
      appIconSave,
      appIconConnect,
      appIconCapture,
      appIconCapture1,
      appIconConfigure,
      appIconTransfer,
      appIconFreeze,
      appIconCaptureNFrames,
      appIconCaptureOneFrame,
      appIconShowCounter,
      appIconPrint,
      appIconPreview,
      appIconUndo,
      appIconRedo,
      appIconCut,
      appIconCopy,
      appIconPaste,
      appIconZoomIn,
      appIconZoomOut,
      appIconUser1,
      appIconUser2,
      appIconUser3,
      appIconUser4,
      appIconUser5,
      appIconUserA,
      appIconUserB,
      appIconSearch,
      appIconHelp,
  };
  // The returned elements are dropped here, since the pictures are found later by the names their
  // builders gave them. A new builder has to be added to this array to run.
  for (auto build : builders)
    build();
}

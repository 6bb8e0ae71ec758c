// The controls library's open and close: registers every control once,
// in a fixed order, and releases the named images the controls own.
#include <initializer_list>

#include "bivista/reason.h"
#include "controls/internal.h"

namespace {
int opened = 0;

void destroyNamed(const char* name) {
  if (VokElement* e = VokFindByName(name)) VokDestroy(e);
}
} // namespace

int VokControlsOpen(void) {
  if (opened) return 0;
  bvReasonClear(BV_REASON_CONTROLS);
  vokmaskOpen();
  vokvalOpen();
  vokdialOpen();
  vokgaugeOpen();
  voktabsOpen();
  vokcolorbrowserOpen();
  vokgetcolorOpen();
  vokmatrixOpen();
  voktreeOpen();
  vokcolorbarOpen();
  voksboxOpen();
  vokspinOpen();
  opened = 1;
  return 0;
}

int VokControlsClose(void) {
  // Names of controls not built in this library are simply not found.
  destroyNamed("matrx_img_cur_excel");
  for (const char* name :
       {"treeDragCursor", "IMGLEAF", "IMGCOLLAPSED", "IMGEXPANDED", "IMGBLANK", "IMGPAPER"})
    destroyNamed(name);
  vokspinClose();
  vokmaskClose();
  opened = 0;
  return 0;
}

const char* VokControlsFailReason(void) {
  return bvReason(BV_REASON_CONTROLS);
}

VokElement* vokctlMade(VokElement* element, const char* cls) {
  bvReasonClear(BV_REASON_CONTROLS);
  if (element) return element;
  if (!vokClassFind(cls))
    bvFailFormat(BV_REASON_CONTROLS, 0,
                 "the class \"%s\" is not registered (VokControlsOpen was not called)", cls);
  else
    bvFailFormat(BV_REASON_CONTROLS, 0, "the %s cannot be made (no memory)", cls);
  return nullptr;
}

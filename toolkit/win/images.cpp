// Native images and owner-drawn controls, in their first form: images get
// no native record yet, and owner-drawn buttons and labels are drawn as
// plain raised faces with their title. Pictures come with the native image
// records.
#include "toolkit/win/driver.h"

namespace {

void drawFace(VokElement* element, DRAWITEMSTRUCT* item, bool button) {
  HDC dc = item->hDC;
  RECT r = item->rcItem;
  FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
  if (button)
    DrawEdge(dc, &r, (item->itemState & ODS_SELECTED) ? EDGE_SUNKEN : EDGE_RAISED,
             BF_RECT | BF_SOFT);
  const char* title = VokGetAttribute(element, "TITLE");
  if (title) {
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor((item->itemState & ODS_DISABLED) && button ? COLOR_GRAYTEXT
                                                                            : COLOR_BTNTEXT));
    if (item->itemState & ODS_SELECTED) OffsetRect(&r, 1, 1);
    DrawTextA(dc, title, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
  if (button && (item->itemState & ODS_FOCUS)) {
    RECT f = item->rcItem;
    InflateRect(&f, -4, -4);
    DrawFocusRect(dc, &f);
  }
}

} // namespace

void vokwinMapImage(VokElement*) {}

void vokwinDestroyImage(VokElement* image) {
  if (image) image->native = nullptr;
}

void vokwinDrawButton(VokElement* element, DRAWITEMSTRUCT* item) {
  if (element && item) drawFace(element, item, true);
}

void vokwinDrawLabel(VokElement* element, DRAWITEMSTRUCT* item) {
  if (element && item) drawFace(element, item, false);
}

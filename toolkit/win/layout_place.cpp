// Placement: the native windows are moved and sized to what the layout
// computed. A dialog's own resizing is marked with VOKWIN_NOT_WM_SIZE so
// its procedure does not take the size change for the user's.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

#include "platform/comdlg.h"
#include "toolkit/vok_class.h"
#include "toolkit/win/attr_internal.h"
#include "toolkit/win/layout_internal.h"

namespace {

void applyChildren(VokElement* e) {
  for (VokElement* c = e->firstChild; c; c = c->brother)
    VokApplyPositions(c);
}

// Whether w's window rectangle, in its parent's client coordinates, is
// already x, y, width x height. The placement of a child window in its
// normal state is that rectangle, read in one call.
bool placedAt(HWND w, int x, int y, int width, int height) {
  WINDOWPLACEMENT p{};
  p.length = sizeof p;
  if (!GetWindowPlacement(w, &p) || p.showCmd != SW_SHOWNORMAL) return false;
  const RECT& r = p.rcNormalPosition;
  return r.left == x && r.top == y && r.right - r.left == width && r.bottom - r.top == height;
}

} // namespace

void vokwinMoveControl(VokElement* e, int x, int y) {
  HWND w = vokwinOwnWindow(e);
  if (!w) return;
  if (e->type == vokTypeList && vokwinYesOn(e, "DROPDOWN")) {
    int ch = 0;
    VokCharSize(e, nullptr, &ch);
    int n = 0;
    if (!vokwinReadInt(VokGetAttribute(e, "VISIBLE_ITEMS"), &n)) n = 0;
    // Any count a text can say: held as sizes are.
    long long rows = n > 0 ? n + 2ll : 10;
    int opened = static_cast<int>(std::min<long long>(rows * ch + 7, kVokwinMostSize));
    RECT r{};
    SendMessageA(w, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&r));
    if (r.right - r.left == e->currentWidth && r.bottom - r.top == opened)
      SetWindowPos(w, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    else
      MoveWindow(w, x, y, e->currentWidth, opened, FALSE);
    return;
  }
  // A control already where the layout puts it is left alone: a re-layout
  // after a resize or a text change moves only what changed.
  if (placedAt(w, x, y, e->currentWidth, e->currentHeight)) return;
  MoveWindow(w, x, y, e->currentWidth, e->currentHeight, FALSE);
}

void vokwinMoveWindow(VokElement* e, int x, int y) {
  if (HWND w = vokwinOwnWindow(e)) MoveWindow(w, x, y, e->currentWidth, e->currentHeight, TRUE);
}

int VokApplyPositions(VokElement* e) {
  if (!e) return 0;
  const char* t = e->type;
  if (t == vokTypeDialog) {
    HWND w = vokwinOwnWindow(e);
    if (!w) return 0;
    VokSetAttribute(e, "VOKWIN_NOT_WM_SIZE", "YES");
    // Held to the int range: a dialog can be laid out as large as a size
    // text says.
    auto held = [](long long v) { return v > INT_MAX ? INT_MAX : static_cast<int>(v); };
    SetWindowPos(w, nullptr, 0, 0,
                 held(static_cast<long long>(e->currentWidth) + vokwinDialogBorderWidth(e)),
                 held(static_cast<long long>(e->currentHeight) + vokwinDialogBorderHeight(e)),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER |
                     SWP_NOSENDCHANGING);
    VokSetAttribute(e, "VOKWIN_NOT_WM_SIZE", nullptr);
    if (e->firstChild) VokApplyPositions(e->firstChild);
    vokwinRepaintPlaced(e);
  } else if (t == vokTypeHbox || t == vokTypeVbox || t == vokTypeZbox) {
    applyChildren(e);
  } else if (t == vokTypeFrame) {
    vokwinMoveControl(e, e->x, e->y);
    if (e->firstChild) VokApplyPositions(e->firstChild);
  } else if (t == vokTypeRadio) {
    if (e->firstChild) VokApplyPositions(e->firstChild);
  } else if (t == vokTypeList || t == vokTypeToggle || t == vokTypeButton || t == vokTypeLabel ||
             t == vokTypeMultiline || t == vokTypeText) {
    vokwinMoveControl(e, e->x, e->y);
  } else if (t == vokTypeCanvas) {
    vokwinMoveWindow(e, e->x, e->y);
  }
  return 0;
}

// The controls were moved without repainting; each is drawn again at its
// new place, its background erased too: a frame or label that moved onto
// what another control showed there before has nothing else to clear it,
// and a parent that clips its children leaves it to them.
void vokwinRepaintPlaced(VokElement* dialog) {
  HWND w = vokwinOwnWindow(dialog);
  if (!w) return;
  InvalidateRect(w, nullptr, TRUE);
  if (vokwinParseYesNo(VokGetAttribute(dialog, "CLIPCHILDREN")) != 0)
    RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

// A mapped element whose own content changed (a label's new title) and no
// longer fits where it lies: its dialog is laid out again, and a dialog
// that may not shrink grows to what its contents now need, as it would
// when the user resized it, rather than cut them or push them past its
// edge.
void vokwinFitContent(VokElement* e) {
  if (!e || !e->native) return;
  vokNaturalSize(e);
  if (e->naturalWidth <= e->currentWidth && e->naturalHeight <= e->currentHeight) return;
  VokElement* dialog = VokDialogOf(e);
  HWND w = dialog ? vokwinOwnWindow(dialog) : nullptr;
  if (!w || !dialog->firstChild || VokGetAttribute(dialog, "VOKWIN_IS_MAPPING") ||
      VokGetAttribute(dialog, "VOKWIN_NOT_WM_SIZE") || IsIconic(w) || IsZoomed(w))
    return;
  if (VokLayout(dialog) == 1) return;
  const VokElement* child = dialog->firstChild;
  const char* shrink = VokGetAttribute(dialog, "SHRINK");
  int width = dialog->currentWidth, height = dialog->currentHeight;
  if (!vokIsExactlyYes(shrink)) {
    width = std::max(width, child->naturalWidth);
    height = std::max(height, child->naturalHeight);
  }
  RECT client;
  GetClientRect(w, &client);
  if (width != client.right || height != client.bottom) {
    // The size change comes back as the dialog's own WM_SIZE, which lays
    // it out and places it at the new size.
    SetWindowPos(w, nullptr, 0, 0, width + vokwinDialogBorderWidth(dialog),
                 height + vokwinDialogBorderHeight(dialog),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
    return;
  }
  VokApplyPositions(dialog->firstChild);
  vokwinRepaintPlaced(dialog);
}

void vokwinRelayout(VokElement* e) {
  if (!e || !e->native) return;
  if (VokLayout(e) != 1) VokApplyPositions(e);
}

int vokwinCallMapCb(VokElement* dialog) {
  const char* name = dialog ? VokGetAttribute(dialog, "MAP_CB") : nullptr;
  VokFunction f = name ? VokFindFunction(name) : nullptr;
  if (!f) return VOK_DEFAULT;
  return vokFnAs<VokElementCb>(f)(dialog);
}

void vokwinShowLastError(void) {
  // The layer has no system message table: the code is the message.
  char text[64];
  snprintf(text, sizeof text, "Error %lu.", static_cast<unsigned long>(GetLastError()));
  MessageBoxA(nullptr, text, "Error", MB_OK | MB_ICONINFORMATION);
}

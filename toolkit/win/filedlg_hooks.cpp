// Hooks of the file dialog. The hook window is a child of the dialog; the
// element rides in its DWLP_USER word from WM_INITDIALOG on. The preview
// area is control 3000 of a dialog template; without one the size, paint
// and resize steps find no control and do nothing.
#include "toolkit/win/filedlg_hooks.h"

#include <cstring>
#include <filesystem>

#include "platform/code_page.h"
#include "toolkit/win/driver.h"

namespace {

constexpr int kPreviewId = 3000;
// Size of the path buffers, terminator included; currentFile assumes that its caller's array is
// this long.
constexpr int kPathLimit = 260;

// Null before WM_INITDIALOG has stored the element and again after WM_DESTROY; the preview hook
// ignores messages in both phases.
VokElement* elementOf(HWND hook) {
  return reinterpret_cast<VokElement*>(GetWindowLongPtrA(hook, DWLP_USER));
}

// Looks the callback up at each call and answers VOK_DEFAULT when it is unset or unregistered.
// file is null when there is no current file to report. status points to a literal, so a callback
// must not write to it.
int fileCb(VokElement* e, char* file, const char* status) {
  const char* name = VokGetAttribute(e, "FILE_CB");
  VokFunction f = name ? VokFindFunction(name) : nullptr;
  if (!f) return VOK_DEFAULT;
  return vokFnAs<VokFileCb>(f)(e, file, const_cast<char*>(status));
}

// The dialog's current path when it fits and names no folder.
bool currentFile(HWND hook, char* path) {
  path[0] = '\0';
  LRESULT need =
      SendMessageA(GetParent(hook), CDM_GETFILEPATH, kPathLimit, reinterpret_cast<LPARAM>(path));
  // The reply is the size needed with its terminator, or negative on failure; more than kPathLimit
  // means the path was cut, so it is rejected.
  if (need <= 0 || need > kPathLimit) return false;
  std::error_code ec;
  // With the error code the check does not throw on a failed query. A name that does not exist yet
  // is no folder and passes.
  return path[0] && !std::filesystem::is_directory(bvDiskName(path), ec);
}

void repaintPreview(HWND hook) {
  HWND preview = GetDlgItem(hook, kPreviewId);
  if (preview) InvalidateRect(preview, nullptr, TRUE);
}

// At WM_INITDIALOG lp points to the OPENFILENAME, whose lCustData holds the element set by the
// popup. The parent is moved, since the hook window is only a child inside the dialog.
void initDialog(HWND hook, LPARAM lp) {
  auto* ofn = reinterpret_cast<OPENFILENAMEA*>(lp);
  auto* e = ofn ? reinterpret_cast<VokElement*>(ofn->lCustData) : nullptr;
  SetWindowLongPtrA(hook, DWLP_USER, reinterpret_cast<LONG_PTR>(e));
  if (e) vokwinFileDialogPlace(GetParent(hook), e);
}

} // namespace

// Shared by the folder dialog, which passes its own window, and the file hooks, which pass their
// parent. The current size goes into the placement, and SWP_NOSIZE makes the zero sizes below
// ignored.
void vokwinFileDialogPlace(HWND dialog, VokElement* e) {
  RECT r;
  if (!dialog || !e || !GetWindowRect(dialog, &r)) return;
  int x = VokGetAttributeInt(e, "_SH_X"), y = VokGetAttributeInt(e, "_SH_Y");
  vokwinPlaceDialog(&x, &y, r.right - r.left, r.bottom - r.top);
  SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

UINT_PTR CALLBACK vokwinFileDialogPlaceHook(HWND hook, UINT message, WPARAM, LPARAM lp) {
  if (message == WM_INITDIALOG) initDialog(hook, lp);
  return 0;
}

UINT_PTR CALLBACK vokwinFileDialogPreviewHook(HWND hook, UINT message, WPARAM wp, LPARAM lp) {
  if (message == WM_INITDIALOG) {
    initDialog(hook, lp);
    VokElement* e = elementOf(hook);
    HWND preview = GetDlgItem(hook, kPreviewId);
    RECT r;
    // The preview size is stored before CDN_INITDONE arrives, so the INIT callback can already
    // read it.
    if (e && preview && GetClientRect(preview, &r)) {
      VokSetAttributeFormat(e, "PREVIEWWIDTH", "%d", static_cast<int>(r.right));
      VokSetAttributeFormat(e, "PREVIEWHEIGHT", "%d", static_cast<int>(r.bottom));
    }
    return 0;
  }
  VokElement* e = elementOf(hook);
  if (!e) return 0;
  switch (message) {
  case WM_NOTIFY: {
    auto* header = reinterpret_cast<NMHDR*>(lp);
    if (!header) return 0;
    char path[kPathLimit];
    if (header->code == CDN_INITDONE) {
      fileCb(e, nullptr, "INIT");
      repaintPreview(hook);
    } else if (header->code == CDN_SELCHANGE) {
      if (currentFile(hook, path)) fileCb(e, path, "SELECT");
      repaintPreview(hook);
    } else if (header->code == CDN_FILEOK) {
      // VOK_IGNORE from the callback keeps the dialog open: the system needs both a nonzero
      // DWLP_MSGRESULT and a nonzero return. When currentFile fails, the callback is not asked and
      // the dialog closes normally.
      if (currentFile(hook, path) && fileCb(e, path, "OK") == VOK_IGNORE) {
        SetWindowLongPtrA(hook, DWLP_MSGRESULT, 1);
        return 1;
      }
    }
    return 0;
  }
  case WM_DRAWITEM: {
    auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
    if (wp != kPreviewId || !item) return 0;
    // The device context is valid only while this message is handled, so the attribute is set just
    // for the PAINT callback.
    VokSetAttributeRaw(e, "PREVIEWDC", item->hDC);
    char path[kPathLimit];
    fileCb(e, currentFile(hook, path) ? path : nullptr, "PAINT");
    VokSetAttributeRaw(e, "PREVIEWDC", nullptr);
    return 1;
  }
  case WM_SIZE: {
    HWND dialog = GetParent(hook);
    RECT dr;
    if (!dialog || !GetWindowRect(dialog, &dr)) return 0;
    int width = dr.right - dr.left;
    int old = VokGetAttributeInt(e, "_OLD_WIDTH");
    HWND preview = GetDlgItem(hook, kPreviewId);
    RECT pr;
    // A stored width of 0 means there is nothing to compare with yet, so this pass only records
    // the width.
    if (old != 0 && preview && GetWindowRect(preview, &pr)) {
      POINT corner{pr.left, pr.top};
      // SetWindowPos places a child in its parent's client coordinates, while GetWindowRect gave
      // screen ones.
      ScreenToClient(hook, &corner);
      // The preview takes up the dialog's whole change in width: from 500 to 560, a preview of 200
      // becomes 260. Its height stays, so only PREVIEWWIDTH is renewed.
      int pw = pr.right - pr.left + width - old;
      if (pw < 0) pw = 0;
      SetWindowPos(preview, nullptr, corner.x, corner.y, pw, pr.bottom - pr.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      RECT cr;
      if (GetClientRect(preview, &cr))
        VokSetAttributeFormat(e, "PREVIEWWIDTH", "%d", static_cast<int>(cr.right));
      InvalidateRect(preview, nullptr, TRUE);
    }
    VokSetAttributeFormat(e, "_OLD_WIDTH", "%d", width);
    return 0;
  }
  case WM_DESTROY:
    // FINISH needs the element, so it is sent before the window word is cleared.
    fileCb(e, nullptr, "FINISH");
    SetWindowLongPtrA(hook, DWLP_USER, 0);
    return 0;
  default: return 0;
  }
}

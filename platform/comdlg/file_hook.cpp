// The Explorer-style hook of the file dialog: a child dialog window whose
// procedure is the caller's hook. It lies under the standard controls over
// the whole client area, lets the mouse through and draws nothing of its
// own, so the hook sees the dialog's size and its parent is the dialog.
// Notifications go to it as WM_NOTIFY; its answer is its DWLP_MSGRESULT.
#include "platform/comdlg/file_dialog.h"

#include "platform/kernel.h"

namespace bvdlg {
namespace {

const char kHookClass[] = "BvFileDialogHook";

FileDialog* dialogOf(HWND hwnd) {
  return reinterpret_cast<FileDialog*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
}

LRESULT CALLBACK hookProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCTA*>(lp);
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    return DefWindowProcA(hwnd, msg, wp, lp);
  }
  if (msg == WM_NCHITTEST) return HTTRANSPARENT;
  FileDialog* d = dialogOf(hwnd);
  if (msg == WM_NCDESTROY) SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
  LPOFNHOOKPROC hook = d && d->ofn ? d->ofn->lpfnHook : nullptr;
  UINT_PTR r = hook && msg != WM_NCCREATE ? hook(hwnd, msg, wp, lp) : 0;
  if (r)
    return msg == WM_NOTIFY ? GetWindowLongPtrA(hwnd, DWLP_MSGRESULT) : static_cast<LRESULT>(r);
  if (msg == WM_ERASEBKGND) return 1;
  return DefWindowProcA(hwnd, msg, wp, lp);
}

bool registerHookClass() {
  WNDCLASSA wc{};
  if (GetClassInfoA(nullptr, kHookClass, &wc)) return true;
  wc.lpfnWndProc = hookProc;
  wc.cbWndExtra = static_cast<int>(3 * sizeof(LONG_PTR)); // the dialog-procedure words
  wc.lpszClassName = kHookClass;
  return RegisterClassA(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

} // namespace

bool createHook(FileDialog* d) {
  if (!registerHookClass()) return false;
  RECT rc;
  GetClientRect(d->frame.hwnd, &rc);
  // Made last among the children, so it lies under them all.
  d->hook = CreateWindowExA(WS_EX_CONTROLPARENT, kHookClass, "", WS_CHILD | WS_VISIBLE, 0, 0,
                            rc.right, rc.bottom, d->frame.hwnd, nullptr, nullptr, d);
  return d->hook != nullptr;
}

void sendInitDialog(FileDialog* d) {
  if (d->hook) SendMessageA(d->hook, WM_INITDIALOG, 0, reinterpret_cast<LPARAM>(d->ofn));
}

LONG_PTR notifyHook(FileDialog* d, UINT code) {
  if (!d->hook || !d->initDone || !IsWindow(d->hook)) return 0;
  OFNOTIFYA n{};
  n.hdr.hwndFrom = d->frame.hwnd;
  n.hdr.idFrom = 0;
  n.hdr.code = code;
  n.lpOFN = d->ofn;
  n.pszFile = nullptr;
  SetWindowLongPtrA(d->hook, DWLP_MSGRESULT, 0);
  SendMessageA(d->hook, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&n));
  return IsWindow(d->hook) ? GetWindowLongPtrA(d->hook, DWLP_MSGRESULT) : 0;
}

void sizeHook(FileDialog* d) {
  if (!d->hook) return;
  RECT rc;
  GetClientRect(d->frame.hwnd, &rc);
  MoveWindow(d->hook, 0, 0, rc.right, rc.bottom, TRUE);
}

} // namespace bvdlg

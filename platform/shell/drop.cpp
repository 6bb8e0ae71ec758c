// Dropped files: the accept flag is the window's WS_EX_ACCEPTFILES bit; a
// drop is a handle holding the names and the point, freed by DragFinish.
#include <cstring>
#include <string>
#include <vector>

#include "platform/handles.h"
#include "platform/screen/screen.h"
#include "platform/shell/drop_internal.h"
#include "platform/shellapi.h"
#include "platform/testing_drop.h"
#include "platform/user.h"

namespace {

// Hands dropped file names to the window that takes them. postDrop climbs from the target to an
// accepting window, fills a heap Drop and posts its handle with WM_DROPFILES; the receiver reads
// it through the DragQuery calls, and DragFinish ends it. A posted drop belongs to its receiver,
// and its handle counts as live until finished.
struct Drop {
  std::vector<std::string> files;
  POINT point{};
  BOOL inClient = FALSE;
};

Drop* dropOf(HDROP drop) {
  return static_cast<Drop*>(bvHandleGet(drop, BvHandleKind::Drop));
}

} // namespace

void DragAcceptFiles(HWND hwnd, BOOL accept) {
  if (!IsWindow(hwnd)) return;
  LONG ex = GetWindowLongA(hwnd, GWL_EXSTYLE);
  ex = accept ? (ex | WS_EX_ACCEPTFILES) : (ex & ~WS_EX_ACCEPTFILES);
  SetWindowLongA(hwnd, GWL_EXSTYLE, ex);
  // A real display tells drag sources which top-level windows take files.
  if (bvScreen().acceptChanged) bvScreen().acceptChanged(GetAncestor(hwnd, GA_ROOT));
}

UINT DragQueryFileA(HDROP drop, UINT index, LPSTR buf, UINT size) {
  Drop* d = dropOf(drop);
  if (!d) return 0;
  if (index == 0xFFFFFFFFu) return static_cast<UINT>(d->files.size());
  if (index >= d->files.size()) return 0;
  const std::string& name = d->files[index];
  if (!buf) return static_cast<UINT>(name.size());
  if (size == 0) return 0;
  // size is at least 1 here, so size - 1 cannot wrap. A 10-character name with size 4 copies 3
  // characters plus the terminator and returns 3.
  size_t n = name.size() < size - 1 ? name.size() : size - 1;
  memcpy(buf, name.data(), n);
  buf[n] = '\0';
  return static_cast<UINT>(n);
}

BOOL DragQueryPoint(HDROP drop, LPPOINT pt) {
  Drop* d = dropOf(drop);
  if (!d || !pt) return FALSE;
  *pt = d->point;
  return d->inClient;
}

void DragFinish(HDROP drop) {
  delete static_cast<Drop*>(bvHandleFree(drop));
}

namespace bvshell {

HWND acceptingWindow(HWND target) {
  for (HWND h = target; h; h = GetParent(h))
    if (GetWindowLongA(h, GWL_EXSTYLE) & WS_EX_ACCEPTFILES) return h;
  return nullptr;
}

bool postDrop(HWND target, POINT screen, const std::vector<std::string>& files) {
  if (HWND h = acceptingWindow(target)) {
    auto* d = new Drop;
    d->files = files;
    d->point = screen;
    // Converted for h, the window that accepts, which may be an ancestor of target; the point can
    // then fall outside h's client area, which inClient records.
    ScreenToClient(h, &d->point);
    RECT client;
    GetClientRect(h, &client);
    d->inClient = PtInRect(&client, d->point);
    HDROP handle = static_cast<HDROP>(bvHandleNew(BvHandleKind::Drop, d));
    // Once posted, the handle is the receiver's to finish; if posting fails nobody else knows it,
    // so it is freed here.
    if (PostMessageA(h, WM_DROPFILES, reinterpret_cast<WPARAM>(handle), 0)) return true;
    DragFinish(handle);
    return false;
  }
  return false;
}

} // namespace bvshell

bool bvTestDropFiles(int x, int y, const std::vector<std::string>& files) {
  POINT pt{x, y};
  return bvshell::postDrop(WindowFromPoint(pt), pt, files);
}

std::size_t bvTestCountDrops() {
  return bvHandleCountLive(BvHandleKind::Drop);
}

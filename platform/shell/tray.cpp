// Notification-area icons: the shell's table of them, by window and
// identifier, in the order they were added. The screen is told of every
// change after the table's lock is let go; a real display shows them (the
// x11 screen docks each in the desktop's tray). Icons of windows that are
// gone are dropped the next time the table is used, as the shell forgets
// a dead window's icon.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/messages.h"
#include "platform/screen/screen.h"
#include "platform/shell/tray_internal.h"
#include "platform/shellapi.h"
#include "platform/testing.h"
#include "platform/user.h"

namespace {

std::mutex trayMutex; // the table only; nothing else is called while held
std::vector<BvTrayIcon> icons;

std::vector<BvTrayIcon>::iterator findIcon(HWND hwnd, UINT id) {
  return std::find_if(icons.begin(), icons.end(),
                      [&](const BvTrayIcon& i) { return i.hwnd == hwnd && i.id == id; });
}

void tellScreen(const BvTrayIcon& icon, bool gone) {
  if (bvScreen().trayChanged) bvScreen().trayChanged(icon, gone);
}

// Forgets the icons of destroyed windows.
void dropDead() {
  std::vector<BvTrayIcon> all;
  {
    std::lock_guard<std::mutex> l(trayMutex);
    all = icons;
  }
  for (const BvTrayIcon& i : all) {
    if (IsWindow(i.hwnd)) continue;
    bool found = false;
    {
      std::lock_guard<std::mutex> l(trayMutex);
      auto it = findIcon(i.hwnd, i.id);
      if (it != icons.end()) {
        icons.erase(it);
        found = true;
      }
    }
    if (found) tellScreen(i, true);
  }
}

// The tip up to its terminator, never past the record's 64 characters.
std::string tipOf(const NOTIFYICONDATAA& d) {
  const void* end = std::memchr(d.szTip, '\0', sizeof d.szTip);
  const std::size_t n = end ? static_cast<const char*>(end) - d.szTip : sizeof d.szTip - 1;
  return std::string(d.szTip, n);
}

void take(BvTrayIcon& i, const NOTIFYICONDATAA& d) {
  if (d.uFlags & NIF_MESSAGE) i.callbackMessage = d.uCallbackMessage;
  if (d.uFlags & NIF_ICON) i.icon = d.hIcon;
  if (d.uFlags & NIF_TIP) i.tip = tipOf(d);
  i.flags |= d.uFlags & (NIF_MESSAGE | NIF_ICON | NIF_TIP);
}

} // namespace

BOOL Shell_NotifyIconA(DWORD message, PNOTIFYICONDATAA data) {
  if (!data || data->cbSize < NOTIFYICONDATAA_V1_SIZE || !IsWindow(data->hWnd)) return FALSE;
  if (message != NIM_ADD && message != NIM_MODIFY && message != NIM_DELETE) return FALSE;
  dropDead();
  BvTrayIcon now;
  {
    std::lock_guard<std::mutex> l(trayMutex);
    auto it = findIcon(data->hWnd, data->uID);
    if ((message == NIM_ADD) == (it != icons.end())) return FALSE;
    if (message == NIM_DELETE) {
      now = *it;
      icons.erase(it);
    } else {
      if (message == NIM_ADD) {
        icons.push_back(BvTrayIcon{});
        icons.back().hwnd = data->hWnd;
        icons.back().id = data->uID;
        it = icons.end() - 1;
      }
      take(*it, *data);
      now = *it;
    }
  }
  tellScreen(now, message == NIM_DELETE);
  return TRUE;
}

namespace bvshell {

bool trayMouse(HWND hwnd, UINT id, UINT mouseMessage) {
  UINT callback;
  {
    std::lock_guard<std::mutex> l(trayMutex);
    auto it = findIcon(hwnd, id);
    if (it == icons.end() || !(it->flags & NIF_MESSAGE)) return false;
    callback = it->callbackMessage;
  }
  return PostMessageA(hwnd, callback, id, static_cast<LPARAM>(mouseMessage)) != FALSE;
}

} // namespace bvshell

std::vector<BvTestTrayIcon> bvTestTrayIcons() {
  dropDead();
  std::lock_guard<std::mutex> l(trayMutex);
  std::vector<BvTestTrayIcon> out;
  for (const BvTrayIcon& i : icons)
    out.push_back(BvTestTrayIcon{i.hwnd, i.id, i.flags, i.callbackMessage, i.icon, i.tip});
  return out;
}

bool bvTestTrayClick(HWND hwnd, UINT id, int button, bool doubleClick) {
  static const UINT kDown[] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
  static const UINT kUp[] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
  static const UINT kDouble[] = {WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, WM_MBUTTONDBLCLK};
  if (button < 0 || button > 2) return false;
  dropDead();
  if (!bvshell::trayMouse(hwnd, id, kDown[button])) return false;
  bvshell::trayMouse(hwnd, id, kUp[button]);
  if (doubleClick) {
    bvshell::trayMouse(hwnd, id, kDouble[button]);
    bvshell::trayMouse(hwnd, id, kUp[button]);
  }
  return true;
}

// What the x11 screen's files share: the connection, the X window of each
// shown top-level window and the event reader.
//
// Lock order: the window manager's lock, then `lock` here, then Xlib's.
#pragma once

#include <X11/Xlib.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

#include "platform/screen/x11_shm.h"
#include "platform/wintypes.h"

namespace bvx11 {

struct Shown {
  Window xid = 0;
  RECT rect{}; // where X has (or will have) the window, root coordinates
  bool mapped = false;
  std::string title;
  // Serial of our last geometry request: X's reports older than it are
  // overtaken by it.
  unsigned long geometrySerial = 0;
  bool movePending = false; // a new X geometry waits for the window's thread
  BvX11Shared shared;
};

struct X11 {
  std::mutex lock;
  Display* display = nullptr;
  Visual* visual = nullptr;
  int depth = 0;
  bool shm = false;
  Atom wmProtocols = 0, wmDelete = 0, netName = 0, utf8 = 0;
  std::unordered_map<HWND, Shown> windows;
  std::unordered_map<Window, HWND> byX;
  std::thread reader;
  std::atomic<bool> stopping{false};
  int wakePipe[2] = {-1, -1};
};

X11& x11();

// Starts and stops the reader thread (x11_events.cpp).
void startReader(X11& x);
void stopReader(X11& x);
// Wakes the reader: events may sit in Xlib's queue, read by a reply wait.
void wakeReader(X11& x);
// Puts part of a top-level window's surface on its X window; this file's
// lock and the window manager's are held.
void presentWindow(X11& x, HWND hwnd, const RECT& r);

// Private work the reader posts to a window's own thread.
enum Work : WPARAM { kGeometry = 1, kFocusIn = 2, kFocusOut = 3 };

} // namespace bvx11

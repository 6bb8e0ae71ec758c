// What the standard controls share: the window procedures, the parent
// notifications and colours, and the font a control draws with.
#pragma once

#include "platform/controls.h"

namespace bvctl {

LRESULT CALLBACK buttonProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK staticProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK editProc(HWND, UINT, WPARAM, LPARAM);

// WM_COMMAND to the parent with the control's id and a notification code.
void notifyParent(HWND hwnd, UINT code);
// Sends WM_CTLCOLOR<kind> to the parent; the brush it answers, or the
// system brush of `fallback` (text and background colours set from the
// fallback's pair first).
HBRUSH controlColor(HWND hwnd, HDC hdc, UINT message, int fallback);
// The font set by WM_SETFONT, or the GUI font.
HFONT controlFont(HFONT set);
// Line height of the font selected in hdc.
int lineHeight(HDC hdc);

}  // namespace bvctl

#include <map>
#include <memory>
#include <mutex>

namespace bvctl {

// The state of every control of one class, by window. Entries go at
// WM_NCDESTROY; those of windows destroyed without messages (the test
// reset) are swept at the next creation.
template <class T>
class StateTable {
 public:
  T* get(HWND h)
  {
    std::lock_guard<std::mutex> g(mutex_);
    auto it = map_.find(h);
    return it == map_.end() ? nullptr : it->second.get();
  }
  T* create(HWND h)
  {
    std::lock_guard<std::mutex> g(mutex_);
    for (auto it = map_.begin(); it != map_.end();) it = IsWindow(it->first) ? std::next(it) : map_.erase(it);
    auto& slot = map_[h];
    slot = std::make_unique<T>();
    return slot.get();
  }
  void destroy(HWND h)
  {
    std::lock_guard<std::mutex> g(mutex_);
    map_.erase(h);
  }

 private:
  std::mutex mutex_;
  std::map<HWND, std::unique_ptr<T>> map_;
};

}  // namespace bvctl

// What the standard controls share: the window procedures, the parent
// notifications and colours, and the font a control draws with.
#pragma once

#include "platform/standard_controls.h"

namespace bvctl {

LRESULT CALLBACK buttonProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK staticProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK editProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK listboxProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK comboProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK tooltipProc(HWND, UINT, WPARAM, LPARAM);

// The list of a combo box tells its combo of what happened in it: an LBN_
// code (LBN_SELCHANGE by key or click, LBN_DBLCLK, LBN_SELCANCEL for a press
// outside the open drop-down or the capture lost) or kComboChosen (an item
// released on in the open drop-down).
constexpr UINT kComboChosen = 0x7F00;
void comboListEvent(HWND combo, UINT code);
// Makes a "ComboLBox" window the list of `combo`.
void listboxAttachCombo(HWND list, HWND combo, bool sorted);
// The list follows the pointer and holds the capture while dropped.
void listboxSetDropped(HWND list, bool dropped);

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
// Line height of a control's font (as controlFont chooses it).
int fontLineHeight(HFONT set);
// Lines or rows one notch of the wheel scrolls.
constexpr int kWheelLines = 3;

} // namespace bvctl

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace bvctl {

// The state of every control of one class, by window. Entries go at
// WM_NCDESTROY; those of windows destroyed without messages (the test
// reset) are swept at a creation once the table has doubled since the
// last sweep, so creating many controls stays linear. A control gets its
// messages in bursts (a move is four or five of them), so each thread
// remembers the last entry it found; any creation or removal moves the
// generation on and forgets every thread's.
template <class T> class StateTable {
public:
  T* get(HWND h) {
    Hit& hit = hit_;
    if (hit.table == this && hit.hwnd == h &&
        hit.generation == generation_.load(std::memory_order_acquire))
      return hit.state;
    std::lock_guard<std::mutex> g(mutex_);
    auto it = map_.find(h);
    T* state = it == map_.end() ? nullptr : it->second.get();
    hit = Hit{this, h, state, generation_.load(std::memory_order_relaxed)};
    return state;
  }
  T* create(HWND h) {
    std::lock_guard<std::mutex> g(mutex_);
    generation_.fetch_add(1, std::memory_order_acq_rel);
    if (map_.size() >= 2 * swept_) {
      for (auto it = map_.begin(); it != map_.end();)
        it = IsWindow(it->first) ? std::next(it) : map_.erase(it);
      swept_ = map_.size() < 8 ? 8 : map_.size();
    }
    auto& slot = map_[h];
    slot = std::make_unique<T>();
    return slot.get();
  }
  void destroy(HWND h) {
    std::lock_guard<std::mutex> g(mutex_);
    generation_.fetch_add(1, std::memory_order_acq_rel);
    map_.erase(h);
  }

private:
  struct Hit {
    const StateTable* table = nullptr;
    HWND hwnd = nullptr;
    T* state = nullptr;
    std::uint64_t generation = 0;
  };
  static inline thread_local Hit hit_;
  // Lock order: platform/LOCKS.md.
  std::mutex mutex_;
  std::unordered_map<HWND, std::unique_ptr<T>> map_; // hashed: read on every message
  std::size_t swept_ = 8;                            // entries after the last sweep (at least 8)
  // Starts at 1: a thread's empty memory never matches.
  std::atomic<std::uint64_t> generation_{1};
};

} // namespace bvctl

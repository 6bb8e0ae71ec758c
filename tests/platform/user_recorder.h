// A window class whose procedure records every message it gets, with
// answers a test can set per message, for checking message order.
#pragma once

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/kernel.h"
#include "platform/testing.h"
#include "platform/user.h"

struct Recorded {
  HWND hwnd;
  UINT msg;
  WPARAM wp;
  LPARAM lp;
};

struct Recorder {
  std::vector<Recorded> log;
  // Answers in place of DefWindowProc, by message.
  std::map<UINT, std::function<LRESULT(HWND, WPARAM, LPARAM)>> answer;

  static Recorder*& current() {
    static Recorder* r = nullptr;
    return r;
  }

  static LRESULT CALLBACK proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    Recorder* r = current();
    if (r) {
      r->log.push_back({h, m, w, l});
      auto it = r->answer.find(m);
      if (it != r->answer.end()) return it->second(h, w, l);
    }
    return DefWindowProcA(h, m, w, l);
  }

  // Messages of one window (or all), keeping only those in `only` if given.
  std::vector<UINT> of(HWND h, const std::vector<UINT>& only = {}) const {
    std::vector<UINT> out;
    for (const Recorded& r : log) {
      if (h && r.hwnd != h) continue;
      if (!only.empty() && std::find(only.begin(), only.end(), r.msg) == only.end()) continue;
      out.push_back(r.msg);
    }
    return out;
  }
  // How many times one window got one message.
  int count(HWND h, UINT msg) const {
    int n = 0;
    for (const Recorded& r : log)
      n += r.hwnd == h && r.msg == msg;
    return n;
  }
  std::vector<std::pair<HWND, UINT>> pairs(const std::vector<UINT>& only) const {
    std::vector<std::pair<HWND, UINT>> out;
    for (const Recorded& r : log)
      if (std::find(only.begin(), only.end(), r.msg) != only.end()) out.push_back({r.hwnd, r.msg});
    return out;
  }
};

// Runs `events` on a thread of their own and waits for it, as a real
// display's reader thread hands events to the layer.
template <typename F> void onReaderThread(F events) {
  std::thread reader(events);
  reader.join();
}

// Resets the layer and registers the recording class "rec" (with double
// clicks) and "recplain" (without).
class WindowTest : public ::testing::Test {
protected:
  Recorder rec;
  void SetUp() override {
    bvTestReset();
    Recorder::current() = &rec;
    for (const char* name : {"rec", "recplain"}) {
      WNDCLASSA wc{};
      wc.style = std::string(name) == "rec" ? CS_DBLCLKS : 0;
      wc.lpfnWndProc = Recorder::proc;
      wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
      wc.lpszClassName = name;
      ASSERT_NE(RegisterClassA(&wc), 0);
    }
  }
  void TearDown() override {
    bvTestReset();
    Recorder::current() = nullptr;
  }
  HWND top(DWORD style = WS_OVERLAPPEDWINDOW | WS_VISIBLE, int x = 100, int y = 100, int w = 300,
           int h = 200) {
    return CreateWindowExA(0, "rec", "top", style, x, y, w, h, nullptr, nullptr, nullptr, nullptr);
  }
  HWND child(HWND parent, int id, int x, int y, int w, int h, DWORD style = WS_CHILD | WS_VISIBLE,
             const char* cls = "rec") {
    return CreateWindowExA(0, cls, "", style, x, y, w, h, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
  }
};

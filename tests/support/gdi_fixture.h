// A memory DC over a small colour bitmap, and its pixels as text grids, for
// the drawing tests. Pixels are read back through GetDIBits (32 bits, rows
// top-down), the layer's own way out.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/gdi.h"

namespace gdit {

inline COLORREF kWhiteC = RGB(255, 255, 255);
inline COLORREF kBlackC = RGB(0, 0, 0);

struct MemDc {
  HDC dc = nullptr;
  HBITMAP bm = nullptr;
  HGDIOBJ old = nullptr;
  int w = 0, h = 0;

  MemDc(int width, int height, COLORREF fill = RGB(255, 255, 255), bool mono = false)
      : w(width), h(height) {
    dc = CreateCompatibleDC(nullptr);
    bm = mono ? CreateBitmap(width, height, 1, 1, nullptr)
              : CreateBitmap(width, height, 1, 32, nullptr);
    old = SelectObject(dc, bm);
    clear(fill);
  }
  ~MemDc() {
    SelectObject(dc, old);
    DeleteObject(bm);
    DeleteDC(dc);
  }
  MemDc(const MemDc&) = delete;
  MemDc& operator=(const MemDc&) = delete;

  void clear(COLORREF c) {
    HBRUSH b = CreateSolidBrush(c);
    RECT r{0, 0, w, h};
    FillRect(dc, &r, b);
    DeleteObject(b);
  }
  // 0x00RRGGBB, rows top-down.
  std::vector<std::uint32_t> pixels() const {
    std::vector<std::uint32_t> px(static_cast<std::size_t>(w) * h);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    EXPECT_EQ(GetDIBits(dc, bm, 0, h, px.data(), &info, DIB_RGB_COLORS), h);
    return px;
  }
  COLORREF at(int x, int y) const {
    std::uint32_t p = pixels()[static_cast<std::size_t>(y) * w + x];
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
  }
  // One character a pixel: '.' white, '#' black, else from `names`
  // (COLORREF to character), '?' for any other colour; rows end in '\n'.
  std::string grid(const std::map<COLORREF, char>& names = {}) const {
    std::string s;
    std::vector<std::uint32_t> px = pixels();
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        std::uint32_t p = px[static_cast<std::size_t>(y) * w + x];
        COLORREF c = RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
        auto it = names.find(c);
        s += it != names.end() ? it->second : c == kWhiteC ? '.' : c == kBlackC ? '#' : '?';
      }
      s += '\n';
    }
    return s;
  }
  int count(COLORREF c) const {
    int n = 0;
    for (std::uint32_t p : pixels())
      if (RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF) == c) ++n;
    return n;
  }
};

// Joins rows written one per line in a test into the grid form.
inline std::string rows(std::initializer_list<const char*> lines) {
  std::string s;
  for (const char* l : lines) {
    s += l;
    s += '\n';
  }
  return s;
}

} // namespace gdit

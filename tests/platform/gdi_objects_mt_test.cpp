// Threads drawing at once: each on its own memory DC, sharing one font and
// one brush, while others create and delete objects.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/gdi.h"

namespace {

// One lambda draws a fixed scene and reads its pixels back. It runs once on the main thread to set
// the reference, then 25 times in each of four threads, whose results must equal it exactly. Font
// and brush are shared by all runs and outlive the threads, while DC, bitmap and pen belong to a
// single run.
TEST(GdiThreads, SeparateDcsSharingObjectsDrawTheSame) {
  HFONT font = CreateFontA(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  HBRUSH brush = CreateHatchBrush(HS_CROSS, RGB(0, 0, 255));
  std::atomic<int> mismatches{0};
  std::vector<std::uint32_t> reference;
  auto draw = [&](std::vector<std::uint32_t>& out) {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bm = CreateBitmap(40, 20, 1, 32, nullptr);
    HGDIOBJ oldBm = SelectObject(dc, bm);
    HGDIOBJ oldFont = SelectObject(dc, font);
    RECT r{0, 0, 40, 20};
    FillRect(dc, &r, brush);
    HPEN pen = CreatePen(PS_DOT, 1, RGB(255, 0, 0));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    MoveToEx(dc, 0, 19, nullptr);
    LineTo(dc, 40, 0);
    SetBkMode(dc, TRANSPARENT);
    TextOutA(dc, 2, 2, "Thread", 6);
    out.assign(40 * 20, 0);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = 40;
    // The negative height asks for top-down rows, and 32-bit rows need no padding, so 40 * 20
    // values fit exactly.
    info.bmiHeader.biHeight = -20;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    GetDIBits(dc, bm, 0, 20, out.data(), &info, DIB_RGB_COLORS);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBm);
    DeleteObject(pen);
    DeleteObject(bm);
    DeleteDC(dc);
  };
  draw(reference);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      std::vector<std::uint32_t> mine;
      for (int i = 0; i < 25; ++i) {
        draw(mine);
        // The reference is only read once the threads have started, so it needs no lock; the
        // counter is atomic because all of them may raise it.
        if (mine != reference) ++mismatches;
        HRGN rgn = CreateEllipticRgn(0, 0, 30, 30);
        DeleteObject(rgn);
      }
    });
  for (auto& t : threads)
    t.join();
  EXPECT_EQ(mismatches.load(), 0);
  DeleteObject(font);
  DeleteObject(brush);
}

} // namespace

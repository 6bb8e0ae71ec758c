// A dialog that may not shrink tells the window manager its least size
// (WM_NORMAL_HINTS, read with xprop): the size its contents need, for the
// X window the manager frames; one that may shrink asks for no such size.
// With no manager, under twm and under openbox.
#include <cstdio>
#include <string>

#include "driver_x11_fixture.h"

namespace {

using x11desk::waitUntil;
using x11test::run;

// The minimum WM_NORMAL_HINTS gives, or false when it gives none.
bool minimumOf(const std::string& xid, int* w, int* h) {
  const std::string hints = run("xprop -id " + xid + " WM_NORMAL_HINTS");
  const std::size_t at = hints.find("program specified minimum size:");
  return at != std::string::npos &&
         std::sscanf(hints.c_str() + at, "program specified minimum size: %d by %d", w, h) == 2;
}

class X11MinimumSize : public drv_test::ToolkitDesktop {
protected:
  void SetUp() override {
    ToolkitDesktop::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(std::system("command -v xprop >/dev/null"), 0) << "xprop (x11-utils) is missing";
  }
};

TEST_P(X11MinimumSize, ADialogThatMayNotShrinkSaysHowSmallItMayGo) {
  const struct {
    const char* shrink;
    bool limited;
  } rows[] = {{"NO", true}, {"YES", false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string("SHRINK=") + row.shrink);
    VokElement* canvas = VokCreateCanvas("none");
    VokSetAttributes(canvas, "RASTERSIZE=220x140, EXPAND=YES");
    VokElement* box = VokCreateHbox(VokCreateButton("Confirma", nullptr), canvas, nullptr);
    dialog = VokCreateDialog(box);
    VokSetAttribute(dialog, "TITLE", "Limites");
    VokSetAttribute(dialog, "SHRINK", row.shrink);
    ASSERT_EQ(VokShowAt(dialog, 60, 40), 0);
    VokFlushEvents();
    bvX11Sync();
    HWND w = vokwinWindowOf(dialog);
    const std::string xid = std::to_string(bvX11WindowOf(w));
    ASSERT_NE(xid, "0");
    // The X window: the client area under a manager, the whole window
    // with no manager.
    RECT c{}, wr{};
    int needW = box->naturalWidth, needH = box->naturalHeight;
    ASSERT_GT(needW, 0);
    int mw = 0, mh = 0;
    auto told = [&] {
      VokFlushEvents();
      GetClientRect(w, &c);
      GetWindowRect(w, &wr);
      RECT x{};
      if (!x11test::xGeometry(xid, &x)) return false;
      const bool whole = x.right - x.left == wr.right - wr.left;
      const int wantW = needW + (whole ? wr.right - wr.left - c.right : 0);
      const int wantH = needH + (whole ? wr.bottom - wr.top - c.bottom : 0);
      return minimumOf(xid, &mw, &mh) && mw == wantW && mh == wantH;
    };
    if (row.limited) {
      EXPECT_TRUE(waitUntil(told)) << "WM_NORMAL_HINTS gives " << mw << " x " << mh
                                   << ", the contents need " << needW << " x " << needH;
    } else {
      // The least size a window may have still goes to the manager.
      EXPECT_TRUE(waitUntil([&] { return minimumOf(xid, &mw, &mh); }))
          << "WM_NORMAL_HINTS never gave a minimum";
      EXPECT_FALSE(told()) << "a dialog that may shrink asked for its natural size";
      EXPECT_LT(mw, needW);
    }
    VokDestroy(dialog);
    dialog = nullptr;
    VokFlushEvents();
  }
}

INSTANTIATE_TEST_SUITE_P(Managers, X11MinimumSize, ::testing::ValuesIn(x11desk::kManagerNames));

} // namespace

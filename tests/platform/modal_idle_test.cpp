// The program's idle routine in the layer's modal loops: every kind of
// dialog runs it whenever its queue is empty, as long as the dialog is up
// (the fake clock moving on meanwhile), and a scripted answer is still
// taken; a box the routine opens does not run it again; a routine set on
// another thread is not run here; a window dragged by its caption runs it
// too.
#include <functional>

#include "platform/kernel.h"
#include "platform/testing.h"
#include "platform/vfw.h"
#include "tests/platform/comdlg_fixture.h"

#include <thread>

namespace {

struct Routine {
  int calls = 0;
  std::vector<DWORD> clock; // the fake clock at each call
  std::function<void()> also;
  static int CALLBACK run(void* user) {
    auto* r = static_cast<Routine*>(user);
    ++r->calls;
    r->clock.push_back(timeGetTime());
    if (r->also) r->also();
    return 1;
  }
};

class ModalIdleTest : public DialogTest {
protected:
  void SetUp() override {
    DialogTest::SetUp();
    bvSetModalIdle(&Routine::run, &routine);
  }
  void TearDown() override {
    bvSetModalIdle(nullptr, nullptr);
    DialogTest::TearDown();
  }
  // Steps that only let 100 ms of the fake clock pass each.
  void hold(int idlePoints) {
    steps.assign(static_cast<std::size_t>(idlePoints),
                 [](HWND, BvDialogKind) { bvTestAdvanceClock(100); });
    next = 0;
  }
  Routine routine;
};

void runFileDialog(bool save) {
  char buf[260] = "untitled01.avi";
  OPENFILENAMEA o{};
  o.lStructSize = sizeof o;
  o.lpstrFilter = "Videos\0*.avi\0";
  o.lpstrFile = buf;
  o.nMaxFile = sizeof buf;
  o.Flags = OFN_NOCHANGEDIR;
  if (save)
    GetSaveFileNameA(&o);
  else
    GetOpenFileNameA(&o);
}

TEST_F(ModalIdleTest, EveryDialogRunsTheRoutineWhileItIsUp) {
  struct Row {
    const char* name;
    BvDialogKind kind;
    std::function<void()> show;
  };
  const Row rows[] = {
      {"message box", BvDialogKind::MessageBox,
       [] { MessageBoxA(nullptr, "Saved.", "Bivista", MB_OK); }},
      {"open dialog", BvDialogKind::OpenFile, [] { runFileDialog(false); }},
      {"save dialog", BvDialogKind::SaveFile, [] { runFileDialog(true); }},
      {"font chooser", BvDialogKind::Font,
       [] {
         LOGFONTA lf{};
         CHOOSEFONTA cf{};
         cf.lStructSize = sizeof cf;
         cf.lpLogFont = &lf;
         cf.Flags = CF_SCREENFONTS;
         ChooseFontA(&cf);
       }},
      {"folder browser", BvDialogKind::Folder,
       [] {
         BROWSEINFOA bi{};
         bi.lpszTitle = "Folder";
         SHBrowseForFolderA(&bi);
       }},
      {"compressor choice", BvDialogKind::Compressor,
       [] {
         BITMAPINFOHEADER format{};
         format.biSize = sizeof format;
         format.biWidth = 320;
         format.biHeight = 240;
         format.biPlanes = 1;
         format.biBitCount = 24;
         VFW_COMPRESSOR_CHOICE choice{};
         ComdlgChooseCompressor(nullptr, "Choose Compression", 0, &format, nullptr, 0, &choice);
       }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    routine = Routine{};
    hold(20);
    const DWORD start = timeGetTime();
    const std::size_t before = bvTestShownDialogs().size();
    r.show();
    const auto shown = bvTestShownDialogs();
    ASSERT_EQ(before + 1, shown.size());
    EXPECT_EQ(r.kind, shown.back().kind);
    // Once at each of the 20 idle points held, and once more at the last
    // one, which ends the dialog unanswered.
    EXPECT_EQ(21, routine.calls);
    ASSERT_FALSE(routine.clock.empty());
    EXPECT_EQ(start, routine.clock.front());
    EXPECT_EQ(start + 2000, routine.clock.back());
    EXPECT_FALSE(shown.back().answered);
  }
}

TEST_F(ModalIdleTest, AScriptedAnswerIsTakenAfterTheRoutineRan) {
  bvTestAnswerButton(IDNO);
  EXPECT_EQ(IDNO, MessageBoxA(nullptr, "Replace it?", "File Save", MB_YESNO));
  EXPECT_EQ(1, routine.calls);
  EXPECT_TRUE(lastShown().answered);
  // Held for three idle points first: the answer comes after them.
  hold(3);
  bvTestAnswerButton(IDYES);
  EXPECT_EQ(IDYES, MessageBoxA(nullptr, "Replace it?", "File Save", MB_YESNO));
  EXPECT_EQ(1 + 4, routine.calls);
  EXPECT_TRUE(lastShown().answered);
}

TEST_F(ModalIdleTest, ABoxTheRoutineOpensDoesNotRunItAgain) {
  int inner = -1;
  routine.also = [&] {
    if (routine.calls != 2) return;
    // Held for five idle points, none of which runs the routine.
    hold(5);
    MessageBoxA(nullptr, "The recording has stopped.", "Error!", MB_OK);
    inner = routine.calls;
    // The outer dialog is then held for two more.
    hold(2);
  };
  hold(3);
  MessageBoxA(nullptr, "About", "About Bivista", MB_OK);
  EXPECT_EQ(2, inner);
  const auto shown = bvTestShownDialogs();
  ASSERT_EQ(2u, shown.size());
  EXPECT_EQ("Error!", shown[1].title);
  // Outer: idle points 1 and 2 (the box opened in the second, whose hold
  // then takes the first step held after it), the second step held, and
  // the last one that ends it.
  EXPECT_EQ(4, routine.calls);
}

TEST_F(ModalIdleTest, ARoutineOfAnotherThreadIsNotRunHere) {
  bvSetModalIdle(nullptr, nullptr);
  std::thread([&] { bvSetModalIdle(&Routine::run, &routine); }).join();
  hold(4);
  MessageBoxA(nullptr, "Saved.", "Bivista", MB_OK);
  EXPECT_EQ(0, routine.calls);
  EXPECT_EQ(4u, next);
  // Nor once it is removed.
  bvSetModalIdle(nullptr, nullptr);
  hold(1);
  MessageBoxA(nullptr, "Saved.", "Bivista", MB_OK);
  EXPECT_EQ(0, routine.calls);
  EXPECT_FALSE(bvModalIdle());
}

TEST_F(ModalIdleTest, AWindowDraggedByItsCaptionRunsTheRoutine) {
  HWND w = top();
  ASSERT_NE(nullptr, w);
  RECT before;
  GetWindowRect(w, &before);
  const POINT grip{before.left + 60,
                   before.top + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2};
  ASSERT_EQ(HTCAPTION, SendMessageA(w, WM_NCHITTEST, 0, MAKELPARAM(grip.x, grip.y)));
  // The drag is held while the queue is empty; the routine moves the
  // pointer on its third run and lets the button go on its fourth.
  routine.also = [&] {
    if (routine.calls == 3) bvTestMouseMove(grip.x + 30, grip.y + 20);
    if (routine.calls == 4) bvTestMouseButton(0, false);
  };
  bvTestMouseMove(grip.x, grip.y);
  bvTestMouseButton(0, true);
  MSG m;
  for (int i = 0; i < 100 && PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE); ++i) {
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
  EXPECT_GE(routine.calls, 4);
  RECT after;
  GetWindowRect(w, &after);
  EXPECT_EQ(before.left + 30, after.left);
  EXPECT_EQ(before.top + 20, after.top);
  DestroyWindow(w);
}

} // namespace

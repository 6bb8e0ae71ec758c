/*
 * Checks the folder browser from outside: a test fills a BROWSEINFOA, queues what the user will
 * do, then calls SHBrowseForFolderA, which returns once its dialog has been answered. The user's
 * part comes from steps, lambdas that are given the dialog's window, or from bvTestAnswer calls
 * that script the replies; both have to be in place before the call. startHook runs inside that
 * call and records into the Start whose address travels in lParam, so the Start must outlive the
 * browse. The item list that comes back is turned into a path and then released with
 * CoTaskMemFree.
 */
#include <cstring>

#include "tests/platform/comdlg_fixture.h"

namespace {

constexpr UINT kLbSetCurSel = 0x0186;

class FolderBrowserTest : public DialogTest {
protected:
  std::string pathOf(PIDLIST_ABSOLUTE id) {
    char p[MAX_PATH] = {};
    if (!SHGetPathFromIDListA(id, p)) return "<none>";
    return p;
  }
};

// The toolkit's callback: at initialisation, place the window and select
// the folder asked for.
struct Start {
  std::string folder;
  std::vector<UINT> calls;
  // One entry for each BFFM_SELCHANGED, added even when the item list gives no path.
  std::vector<std::string> selections;
  HWND window = nullptr;
};

// Whatever stands in bi.lParam comes back as data and is dereferenced before msg is looked at, so
// a browse that sets this hook must set lParam too.
int CALLBACK startHook(HWND hwnd, UINT msg, LPARAM lp, LPARAM data) {
  auto* s = reinterpret_cast<Start*>(data);
  s->calls.push_back(msg);
  if (msg == BFFM_INITIALIZED) {
    s->window = hwnd;
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    // TRUE says that the last argument is a path in text form and not an item list.
    SendMessageA(hwnd, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(s->folder.c_str()));
  }
  if (msg == BFFM_SELCHANGED) {
    char p[MAX_PATH] = {};
    SHGetPathFromIDListA(reinterpret_cast<LPCITEMIDLIST>(lp), p);
    s->selections.push_back(p);
  }
  return 0;
}

TEST_F(FolderBrowserTest, TheCallbackSelectsTheStartFolderAndInputChoosesASubfolder) {
  folder("videos");
  folder("videos/day1");
  folder("videos/day2");
  // A plain file beside the folders: it must not turn up among the rows compared below.
  touch("videos/not_a_folder.txt");
  Start s{dir + "/videos", {}, {}, nullptr};
  char name[MAX_PATH] = {};
  BROWSEINFOA bi{};
  bi.lpszTitle = "Recording folder";
  bi.ulFlags = BIF_NEWDIALOGSTYLE | BIF_RETURNONLYFSDIRS;
  bi.lpfn = startHook;
  bi.lParam = reinterpret_cast<LPARAM>(&s);
  bi.pszDisplayName = name;
  std::vector<std::string> listed;
  RECT placed{};
  std::string instructions;
  steps = {[&](HWND d, BvDialogKind kind) {
             EXPECT_EQ(kind, BvDialogKind::Folder);
             // The local vector hides the fixture's method of the same name, hence the qualified
             // call.
             listed = DialogTest::listed(d);
             GetWindowRect(d, &placed);
             instructions = itemText(d, 0x3743);
             // Select "[day2]" (after "[..]" and "[day1]") and press OK.
             SendMessageA(GetDlgItem(d, lst1), kLbSetCurSel, 2, 0);
             // Setting the selection by message notifies nobody, so the change a click would
             // report is sent by hand.
             SendMessageA(d, WM_COMMAND, MAKEWPARAM(lst1, 1),
                          reinterpret_cast<LPARAM>(GetDlgItem(d, lst1)));
           },
           [&](HWND, BvDialogKind) { key(VK_RETURN); }};
  PIDLIST_ABSOLUTE id = SHBrowseForFolderA(&bi);
  ASSERT_NE(id, nullptr);
  EXPECT_EQ(pathOf(id), dir + "/videos/day2");
  CoTaskMemFree(id);
  EXPECT_STREQ(name, "day2");
  EXPECT_EQ(listed, (std::vector<std::string>{"[..]", "[day1]", "[day2]"}));
  EXPECT_EQ(placed.left, 0);
  EXPECT_EQ(placed.top, 0);
  EXPECT_EQ(instructions, "Recording folder");
  ASSERT_FALSE(s.calls.empty());
  EXPECT_EQ(s.calls[0], UINT(BFFM_INITIALIZED));
  // One for the start folder set by the hook and one for the row chosen. More may come between,
  // which is why the last is read with back().
  ASSERT_GE(s.selections.size(), 2u);
  EXPECT_EQ(s.selections[0], dir + "/videos");
  EXPECT_EQ(s.selections.back(), dir + "/videos/day2");
}

TEST_F(FolderBrowserTest, ScriptedPathsMustBeFoldersAndCancelGivesNull) {
  folder("a");
  touch("file.txt");
  BROWSEINFOA bi{};
  Start s{dir, {}, {}, nullptr};
  bi.lpfn = startHook;
  bi.lParam = reinterpret_cast<LPARAM>(&s);
  bvTestAnswerFolder("file.txt"); // relative to the folder shown
  bvTestAnswerButton(IDOK);       // "does not exist"
  bvTestAnswerFolder("a");
  PIDLIST_ABSOLUTE id = SHBrowseForFolderA(&bi);
  ASSERT_NE(id, nullptr);
  EXPECT_EQ(pathOf(id), dir + "/a");
  CoTaskMemFree(id);
  auto shown = bvTestShownDialogs();
  // The browser and its complaint. The second folder answer went to the browser still open, so no
  // third dialog is counted.
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_NE(shown[1].text.find("does not exist"), std::string::npos);

  bvTestAnswerButton(IDCANCEL);
  EXPECT_EQ(SHBrowseForFolderA(&bi), nullptr);
  EXPECT_EQ(SHBrowseForFolderA(nullptr), nullptr);
}

TEST_F(FolderBrowserTest, DoubleClickEntersAndTheParentRowGoesBack) {
  folder("x");
  folder("x/y");
  BROWSEINFOA bi{};
  Start s{dir + "/x", {}, {}, nullptr};
  bi.lpfn = startHook;
  bi.lParam = reinterpret_cast<LPARAM>(&s);
  std::vector<std::string> inside;
  // The row is selected first because the double-click notification carries the list's id and
  // window but not the row.
  auto dbl = [](HWND d, int row) {
    SendMessageA(GetDlgItem(d, lst1), kLbSetCurSel, row, 0);
    SendMessageA(d, WM_COMMAND, MAKEWPARAM(lst1, 2), reinterpret_cast<LPARAM>(GetDlgItem(d, lst1)));
  };
  steps = {[&](HWND d, BvDialogKind) { dbl(d, 1); }, // into y
           [&](HWND d, BvDialogKind) {
             inside = listed(d);
             // Row 0 is the parent row in y and again in x. The second call relies on the list
             // having been refilled by the time the first returns.
             dbl(d, 0); // back to x
             dbl(d, 0); // back to dir
           },
           [&](HWND d, BvDialogKind) { clickItem(d, IDOK); }};
  PIDLIST_ABSOLUTE id = SHBrowseForFolderA(&bi);
  ASSERT_NE(id, nullptr);
  EXPECT_EQ(pathOf(id), dir);
  CoTaskMemFree(id);
  EXPECT_EQ(inside, std::vector<std::string>{"[..]"});
}

TEST_F(FolderBrowserTest, ItemListsThatAreNotOursGiveNoPath) {
  // Starts with text, so that the check below can tell a buffer emptied on failure from one left
  // alone.
  char path[MAX_PATH] = "unchanged";
  unsigned char empty[4] = {0, 0, 0, 0};
  EXPECT_FALSE(SHGetPathFromIDListA(reinterpret_cast<LPCITEMIDLIST>(empty), path));
  EXPECT_STREQ(path, "");
  // A size whose text has no end within it.
  unsigned char open[8] = {6, 0, 'a', 'b', 'c', 'd', 0, 0};
  EXPECT_FALSE(SHGetPathFromIDListA(reinterpret_cast<LPCITEMIDLIST>(open), path));
  EXPECT_FALSE(SHGetPathFromIDListA(nullptr, path));
}

} // namespace

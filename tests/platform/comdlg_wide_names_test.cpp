// File names the code page cannot hold: the layer's name of each stands for
// it and names it again, the dialogs show '?' for what is missing, and a
// row so shown is still chosen as the file (or entered as the folder) it
// stands for; a '?' typed by hand is still a wildcard.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include <cstring>

#include "platform/comdlg/file_system.h"
#include "platform/kernel.h"
#include "tests/platform/comdlg_fixture.h"

namespace {

constexpr UINT kLbSetCurSel = 0x0186;
constexpr WORD kLbnSelChange = 1;
constexpr WORD kLbnDblClk = 2;
constexpr int kFolderLabel = 0x3742; // the folder browser's label of the folder shown

// 日本 in UTF-8, and its layer name.
const std::string kJapan = "\xe6\x97\xa5\xe6\x9c\xac";
const std::string kJapanLayer = "\x7f"
                                "65e5;\x7f"
                                "672c;";

TEST(WideFileNames, EveryDiskNameHasALayerNameThatNamesItAgain) {
  struct Row {
    const char* name;
    std::string disk, layer, shown;
  };
  const Row rows[] = {
      {"plain", "clip.avi", "clip.avi", "clip.avi"},
      {"Latin-1", "\xc3\xa7\xc3\xa3o.avi", "\xe7\xe3o.avi", "\xe7\xe3o.avi"},
      {"outside the code page", kJapan + ".avi", kJapanLayer + ".avi", "??.avi"},
      {"four bytes", "\xf0\x9f\x8e\xa5.avi",
       "\x7f"
       "1f3a5;.avi",
       "?.avi"},
      {"a byte that is no UTF-8", "a\xff.avi", "a\x7fxff;.avi", "a?.avi"},
      {"an overlong form", "a\xc0\xaf", "a\x7fxc0;\x7fxaf;", "a??"},
      {"DEL itself",
       "a\x7f"
       "b",
       "a\x7f"
       "7f;b",
       "a?b"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(r.layer, bvdlg::layerNameOf(r.disk));
    EXPECT_EQ(r.disk, bvdlg::diskNameOf(r.layer));
    EXPECT_EQ(r.shown, bvdlg::shownNameOf(r.layer));
  }
  // A DEL that starts no whole escape is a character of its own.
  struct Plain {
    std::string layer, disk;
  };
  const Plain plain[] = {
      {"a\x7fzz", "a\x7fzz"},
      {"a\x7f"
       "65e5",
       "a\x7f"
       "65e5"},
      {"a\x7f;", "a\x7f;"},
      {"a\x7f"
       "110000;",
       "a\x7f"
       "110000;"},
      {"a\x7f"
       "d800;",
       "a\x7f"
       "d800;"},
      {"a\x7fx1;", "a\x7fx1;"},
  };
  for (const Plain& p : plain) {
    EXPECT_EQ(p.disk, bvdlg::diskNameOf(p.layer)) << p.layer;
    EXPECT_EQ(p.layer, bvdlg::shownNameOf(p.layer)) << p.layer;
  }
}

class WideNamesDialog : public DialogTest {
protected:
  void SetUp() override {
    DialogTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(touch(kJapan + ".avi", "video"));
    touch("clip.avi");
    folder(kJapan);
    touch(kJapan + "/x.avi");
    o.lStructSize = sizeof o;
    o.lpstrFilter = "Videos\0*.avi\0";
    o.nFilterIndex = 1;
    o.lpstrFile = buf;
    o.nMaxFile = sizeof buf;
    o.lpstrFileTitle = title;
    o.nMaxFileTitle = sizeof title;
    o.lpstrInitialDir = dir.c_str();
    o.Flags = OFN_FILEMUSTEXIST | OFN_NOCHANGEDIR;
  }
  // Chooses a row as a click would (a double click when asked).
  static void choose(HWND dialog, const std::string& row, bool twice = false) {
    std::vector<std::string> rows = listed(dialog);
    auto at = std::find(rows.begin(), rows.end(), row);
    ASSERT_NE(rows.end(), at) << row;
    HWND list = GetDlgItem(dialog, lst1);
    SendMessageA(list, kLbSetCurSel, at - rows.begin(), 0);
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(lst1, kLbnSelChange),
                 reinterpret_cast<LPARAM>(list));
    if (twice)
      SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(lst1, kLbnDblClk),
                   reinterpret_cast<LPARAM>(list));
  }
  static bool onDisk(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
  }
  char buf[1000] = {};
  char title[100] = {};
  OPENFILENAMEA o{};
};

TEST_F(WideNamesDialog, ARowShownWithQuestionMarksIsChosenAsItsFile) {
  std::vector<std::string> rows;
  std::string field;
  steps = {
      [&](HWND d, BvDialogKind) {
        rows = listed(d);
        choose(d, "??.avi");
        field = itemText(d, edt1);
        clickItem(d, IDOK);
      },
  };
  ASSERT_TRUE(GetOpenFileNameA(&o));
  EXPECT_EQ((std::vector<std::string>{"[..]", "[??]", "??.avi", "clip.avi"}), rows);
  EXPECT_EQ("??.avi", field);
  const std::string chosen = buf;
  EXPECT_EQ(dir + "/" + kJapanLayer + ".avi", chosen);
  EXPECT_EQ(kJapanLayer + ".avi", std::string(title));
  EXPECT_EQ(dir + "/" + kJapan + ".avi", bvdlg::diskNameOf(chosen));
  EXPECT_TRUE(onDisk(bvdlg::diskNameOf(chosen)));
  EXPECT_EQ(o.nFileExtension, chosen.size() - 3);
  EXPECT_EQ(1u, bvTestShownDialogs().size()); // no "File not found"
  // The chosen name opens the file through the layer's own file calls too.
  HANDLE f = CreateFileA(buf, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, f);
  char got[16] = {};
  DWORD read = 0;
  EXPECT_TRUE(ReadFile(f, got, sizeof got, &read, nullptr));
  CloseHandle(f);
  EXPECT_EQ("video", std::string(got, read));
}

TEST_F(WideNamesDialog, AFolderShownWithQuestionMarksIsEnteredAndItsFilesChosen) {
  std::string label;
  steps = {
      [&](HWND d, BvDialogKind) { choose(d, "[??]", true); },
      [&](HWND d, BvDialogKind) {
        label = itemText(d, stc1);
        choose(d, "x.avi", true); // a double click on a file is OK
      },
  };
  ASSERT_TRUE(GetOpenFileNameA(&o));
  EXPECT_EQ(dir + "/??", label);
  EXPECT_EQ(dir + "/" + kJapanLayer + "/x.avi", std::string(buf));
  EXPECT_TRUE(onDisk(bvdlg::diskNameOf(buf)));
}

TEST_F(WideNamesDialog, QuestionMarksTypedByHandAreAWildcard) {
  std::vector<std::string> filtered, edited;
  steps = {
      [&](HWND d, BvDialogKind) {
        SetWindowTextA(GetDlgItem(d, edt1), "??.avi");
        clickItem(d, IDOK);
      },
      [&](HWND d, BvDialogKind) {
        filtered = listed(d);
        // A row chosen and then its text edited: the typed text counts.
        choose(d, "??.avi");
        SetWindowTextA(GetDlgItem(d, edt1), "clip.avi");
        clickItem(d, IDOK);
      },
  };
  ASSERT_TRUE(GetOpenFileNameA(&o));
  EXPECT_EQ((std::vector<std::string>{"[..]", "[??]", "??.avi"}), filtered);
  EXPECT_EQ(dir + "/clip.avi", std::string(buf));
}

TEST_F(WideNamesDialog, TheFolderBrowserShowsAndEntersSuchAFolder) {
  BROWSEINFOA bi{};
  bi.lpszTitle = "Folder";
  char chosen[1000] = {};
  std::vector<std::string> rows;
  std::string label;
  // The browser starts in the current folder.
  char old[4096] = {};
  ASSERT_NE(nullptr, getcwd(old, sizeof old));
  ASSERT_EQ(0, chdir(dir.c_str()));
  steps = {
      [&](HWND d, BvDialogKind) {
        rows = listed(d);
        choose(d, "[??]", true);
      },
      [&](HWND d, BvDialogKind) {
        label = itemText(d, kFolderLabel);
        clickItem(d, IDOK);
      },
  };
  PIDLIST_ABSOLUTE id = SHBrowseForFolderA(&bi);
  ASSERT_EQ(0, chdir(old));
  ASSERT_NE(nullptr, id);
  ASSERT_TRUE(SHGetPathFromIDListA(id, chosen));
  CoTaskMemFree(id);
  EXPECT_NE(rows.end(), std::find(rows.begin(), rows.end(), "[??]"));
  EXPECT_EQ(dir + "/??", label);
  EXPECT_EQ(dir + "/" + kJapan, bvdlg::diskNameOf(chosen));
}

} // namespace

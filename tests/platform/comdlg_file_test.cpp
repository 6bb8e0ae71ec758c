/*
 * Checks the open and save dialogs through GetOpenFileNameA and GetSaveFileNameA, against real
 * files in the fixture's temporary folder. A test builds a Request, then either queues answers or
 * fills steps with functions that work the controls while the dialog runs. It then compares the
 * returned path, offsets, filter index and extended error with the record of shown dialogs.
 * Answers are taken in the order queued, so a name that brings up a message box needs a button
 * answer right after it. The hook test records through the global g_log, which has to be set
 * before the dialog opens.
 */
#include <climits>
#include <cstring>

#include "tests/platform/comdlg_fixture.h"

namespace {

constexpr UINT kCbSetCurSel = 0x014E;
constexpr WORD kCbnSelChange = 1;

// Pairs of label and pattern, each ended by a null character. The written final \0 and the
// literal's own terminator together form the double null that closes the list. nFilterIndex counts
// pairs from 1, so 2 means Videos, while the combo box counts from 0.
const char kFilters[] = "Text files\0*.txt\0Videos\0*.avi;*.AVI\0All\0*.*\0";

// An OPENFILENAMEA with its buffers. o points into buf and title and at the characters of dir, so
// a Request must stay where it was built and dir must outlive it.
struct Request {
  char buf[2000] = {};
  char title[64] = {};
  OPENFILENAMEA o{};
  Request(const std::string& dir, DWORD flags, const char* initial = "") {
    o.lStructSize = sizeof o;
    o.lpstrFilter = kFilters;
    o.nFilterIndex = 1;
    o.lpstrFile = buf;
    o.nMaxFile = sizeof buf;
    o.lpstrFileTitle = title;
    o.nMaxFileTitle = sizeof title;
    o.lpstrInitialDir = dir.c_str();
    // OFN_NOCHANGEDIR is added to whatever a test asks for. Otherwise a successful choice would
    // move the whole process into the temporary folder, which is deleted after the test.
    o.Flags = flags | OFN_NOCHANGEDIR;
    // initial has to fit into buf with its terminator.
    std::strcpy(buf, initial);
  }
};

class FileDialogTest : public DialogTest {
protected:
  std::vector<BvDialogKind> kinds() const {
    std::vector<BvDialogKind> out;
    for (auto& d : bvTestShownDialogs())
      out.push_back(d.kind);
    return out;
  }
};

TEST_F(FileDialogTest, AScriptedExistingFileComesBackAsItsPathWithOffsetsAndFilter) {
  touch("a.txt");
  touch("clip.avi");
  Request r(dir, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST);
  bvTestAnswerFile("clip.avi", 2);
  ASSERT_TRUE(GetOpenFileNameA(&r.o));
  std::string path = dir + "/clip.avi";
  EXPECT_EQ(std::string(r.buf), path);
  // Offsets count from the start of the path. A folder such as /tmp/bvdlgAbCdEf has 16 characters,
  // so the name starts at 17; the whole path has 25, and the extension starts at 22, just after
  // the dot.
  EXPECT_EQ(r.o.nFileOffset, dir.size() + 1);
  EXPECT_EQ(r.o.nFileExtension, path.size() - 3);
  EXPECT_EQ(std::string(r.title), "clip.avi");
  EXPECT_EQ(r.o.nFilterIndex, 2u);
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  EXPECT_EQ(kinds(), std::vector<BvDialogKind>{BvDialogKind::OpenFile});
  EXPECT_EQ(lastShown().title, "Open");
}

TEST_F(FileDialogTest, TheListHoldsFoldersThenFilesTheFilterLetsThrough) {
  touch("b.txt");
  touch("A.TXT");
  touch("movie.avi");
  touch(".hidden.txt");
  folder("sub");
  Request r(dir, 0);
  std::vector<std::string> first, videos, typed;
  std::string label;
  steps = {
      [&](HWND d, BvDialogKind) {
        first = listed(d);
        label = itemText(d, stc1);
        // Row 1 of the combo box is Videos. Setting it from code raises no notification, so the
        // WM_COMMAND that follows tells the dialog to list again.
        SendMessageA(GetDlgItem(d, cmb1), kCbSetCurSel, 1, 0);
        SendMessageA(d, WM_COMMAND, MAKEWPARAM(cmb1, kCbnSelChange),
                     reinterpret_cast<LPARAM>(GetDlgItem(d, cmb1)));
      },
      [&](HWND d, BvDialogKind) {
        videos = listed(d);
        // A name with a wildcard is taken as a new pattern, not as a choice: Enter keeps the
        // dialog open and lists the matches. b.txt appears although Videos is still the chosen
        // type.
        SetWindowTextA(GetDlgItem(d, edt1), "b*");
        key(VK_RETURN);
      },
      [&](HWND d, BvDialogKind) {
        typed = listed(d);
        key(VK_ESCAPE);
      },
  };
  EXPECT_FALSE(GetOpenFileNameA(&r.o));
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  EXPECT_EQ(label, dir);
  // The files were created in the order b.txt, A.TXT, so this also checks the sorting. A.TXT
  // passes *.txt despite its case, and the name starting with a dot is left out.
  EXPECT_EQ(first, (std::vector<std::string>{"[..]", "[sub]", "A.TXT", "b.txt"}));
  EXPECT_EQ(videos, (std::vector<std::string>{"[..]", "[sub]", "movie.avi"}));
  EXPECT_EQ(typed, (std::vector<std::string>{"[..]", "[sub]", "b.txt"}));
  EXPECT_EQ(r.o.nFilterIndex, 2u); // the type chosen, also when cancelled
  EXPECT_TRUE(lastShown().answered);
}

struct CheckRow {
  const char* name;
  bool save;
  DWORD flags;
  const char* typed;
  std::vector<int> prompts; // answers to the boxes, in order
  bool accepted;
  const char* boxText; // part of the first box's text, or null for no box
};

TEST_F(FileDialogTest, OkChecksMustExistPathCreateAndOverwriteAsAsked) {
  // Only there.txt exists. The rows can share new.txt because accepting a name does not create the
  // file, which the last check of the test confirms.
  const CheckRow rows[] = {
      {"must exist, missing",
       false,
       OFN_FILEMUSTEXIST,
       "missing.txt",
       {IDOK},
       false,
       "File not found"},
      {"must exist, there", false, OFN_FILEMUSTEXIST, "there.txt", {}, true, nullptr},
      {"open, new allowed", false, 0, "new.txt", {}, true, nullptr},
      {"create prompt, no", false, OFN_CREATEPROMPT, "new.txt", {IDNO}, false, "does not exist"},
      {"create prompt, yes",
       false,
       OFN_CREATEPROMPT,
       "new.txt",
       {IDYES},
       true,
       "Do you want to create it?"},
      {"overwrite, no",
       true,
       OFN_OVERWRITEPROMPT,
       "there.txt",
       {IDNO},
       false,
       "there.txt already exists"},
      {"overwrite, yes", true, OFN_OVERWRITEPROMPT, "there.txt", {IDYES}, true, "replace it?"},
      {"no overwrite prompt", true, 0, "there.txt", {}, true, nullptr},
      {"save, new, no prompt", true, OFN_OVERWRITEPROMPT, "fresh.avi", {}, true, nullptr},
      {"save, create prompt", true, OFN_CREATEPROMPT, "fresh.avi", {IDYES}, true, "fresh.avi"},
      {"path missing",
       false,
       OFN_PATHMUSTEXIST,
       "nowhere/x.txt",
       {IDOK},
       false,
       "Path does not exist"},
  };
  touch("there.txt", "keep");
  for (const CheckRow& row : rows) {
    bvComdlgTestReset();
    Request r(dir, row.flags);
    bvTestAnswerFile(row.typed);
    // Queued after the file name, since the boxes open as a result of it.
    for (int a : row.prompts)
      bvTestAnswerButton(a);
    BOOL ok = row.save ? GetSaveFileNameA(&r.o) : GetOpenFileNameA(&r.o);
    EXPECT_EQ(ok != FALSE, row.accepted) << row.name;
    // A refused name counts as a cancelled dialog, not as an error, so the extended error is 0 in
    // the failing rows too.
    EXPECT_EQ(CommDlgExtendedError(), 0u) << row.name;
    auto shown = bvTestShownDialogs();
    ASSERT_FALSE(shown.empty());
    if (row.accepted) {
      EXPECT_EQ(std::string(r.buf), dir + "/" + row.typed) << row.name;
    }
    if (row.boxText) {
      ASSERT_GE(shown.size(), 2u) << row.name;
      EXPECT_EQ(shown[1].kind, BvDialogKind::MessageBox) << row.name;
      EXPECT_NE(shown[1].text.find(row.boxText), std::string::npos)
          << row.name << ": " << shown[1].text;
      // The box belongs to the file dialog, which shown[0] records.
      EXPECT_EQ(shown[1].owner, shown[0].hwnd) << row.name;
    } else {
      EXPECT_EQ(shown.size(), 1u) << row.name;
    }
    // A refused name keeps the dialog; nothing more answers it, so it ends
    // unanswered (cancelled).
    EXPECT_EQ(shown[0].answered, row.accepted) << row.name;
    // An answer left over would mean that an expected box never opened.
    EXPECT_EQ(bvTestPendingAnswers(), 0u) << row.name;
  }
  EXPECT_FALSE(exists(dir + "/new.txt")); // the dialog creates nothing
}

TEST_F(FileDialogTest, ARefusedNameLeavesTheDialogOpenForTheNextAnswer) {
  touch("real.txt");
  Request r(dir, OFN_FILEMUSTEXIST);
  bvTestAnswerFile("typo.txt");
  bvTestAnswerButton(IDOK); // the "File not found" box
  bvTestAnswerFile("real.txt");
  ASSERT_TRUE(GetOpenFileNameA(&r.o));
  EXPECT_EQ(std::string(r.buf), dir + "/real.txt");
  // Two entries, not three: the second name is answered in the dialog that was already open.
  EXPECT_EQ(kinds(), (std::vector<BvDialogKind>{BvDialogKind::OpenFile, BvDialogKind::MessageBox}));
  EXPECT_TRUE(bvTestShownDialogs()[0].answered);
}

TEST_F(FileDialogTest, SeveralNamesComeBackAsFolderThenNamesEachEnded) {
  touch("a.txt");
  touch("b.txt");
  Request r(dir, OFN_ALLOWMULTISELECT | OFN_EXPLORER | OFN_FILEMUSTEXIST);
  bvTestAnswerFile("\"a.txt\" \"b.txt\"");
  ASSERT_TRUE(GetOpenFileNameA(&r.o));
  // The length is given because the text holds null characters, at which a plain conversion would
  // stop. It is 1 + 5 + 1 + 5 + 1 + 1 = 14: the null after the folder, two names of five with
  // their nulls, and the one that closes the list.
  std::string expected = dir + std::string("\0a.txt\0b.txt\0\0", 14);
  EXPECT_EQ(std::string(r.buf, expected.size()), expected);
  EXPECT_EQ(r.o.nFileOffset, dir.size() + 1);
  EXPECT_EQ(r.buf[r.o.nFileOffset - 1], '\0');

  // One name of a multiple choice is a whole path, the character before the
  // name a separator.
  Request one(dir, OFN_ALLOWMULTISELECT | OFN_EXPLORER);
  bvTestAnswerFile("a.txt");
  ASSERT_TRUE(GetOpenFileNameA(&one.o));
  EXPECT_EQ(std::string(one.buf), dir + "/a.txt");
  EXPECT_EQ(one.buf[one.o.nFileOffset - 1], '/');

  // Several names without the multiple choice are not a valid name.
  Request single(dir, 0);
  bvTestAnswerFile("\"a.txt\" \"b.txt\"");
  // Closes the box that rejects the name. No answer is left for the dialog after that, so the call
  // returns FALSE.
  bvTestAnswerButton(IDOK);
  EXPECT_FALSE(GetOpenFileNameA(&single.o));
  EXPECT_NE(lastShown().text.find("not valid"), std::string::npos);
}

TEST_F(FileDialogTest, ABufferTooSmallFailsWithTheSizeNeeded) {
  touch("long_enough_name.txt");
  Request r(dir, OFN_FILEMUSTEXIST);
  // buf really has 2000 zeroed bytes, so a write past the declared 8 would land in memory the test
  // can inspect.
  r.o.nMaxFile = 8;
  bvTestAnswerFile("long_enough_name.txt");
  EXPECT_FALSE(GetOpenFileNameA(&r.o));
  EXPECT_EQ(CommDlgExtendedError(), DWORD(FNERR_BUFFERTOOSMALL));
  WORD need;
  std::memcpy(&need, r.buf, sizeof need);
  // The first two bytes of the buffer carry the size needed, terminator included. With a folder of
  // 16 characters that is 16 + 1 + 20 + 1 = 38.
  EXPECT_EQ(need, dir.size() + 1 + std::strlen("long_enough_name.txt") + 1);
  EXPECT_EQ(r.buf[8], '\0'); // nothing written beyond nMaxFile

  // The next dialog's cancel clears the error.
  Request c(dir, 0);
  bvTestAnswerButton(IDCANCEL);
  EXPECT_FALSE(GetOpenFileNameA(&c.o));
  EXPECT_EQ(CommDlgExtendedError(), 0u);
}

TEST_F(FileDialogTest, InjectedInputEntersAFolderTypesANameAndPressesEnter) {
  folder("sub");
  touch("sub/c.avi");
  Request r(dir, OFN_FILEMUSTEXIST, "untitled01.avi");
  r.o.lpstrDefExt = "avi";
  std::string labelAfter, nameBefore;
  steps = {
      [&](HWND d, BvDialogKind) {
        nameBefore = itemText(d, edt1);
        // [..] is the first row, [sub] the second: double-click it.
        HWND list = GetDlgItem(d, lst1);
        RECT rc;
        GetWindowRect(list, &rc);
        int h = static_cast<int>(SendMessageA(list, 0x01A1 /* LB_GETITEMHEIGHT */, 0, 0));
        if (h <= 0) h = 16;
        // Aims at the middle of the second row, with 2 pixels allowed for the list's border. For h
        // = 16 the row spans 18 to 34 below the top and the click lands at 26. Two clicks on the
        // same spot make the double click.
        bvTestMouseClick(rc.left + 20, rc.top + 2 + h + h / 2);
        bvTestMouseClick(rc.left + 20, rc.top + 2 + h + h / 2);
      },
      [&](HWND d, BvDialogKind) {
        labelAfter = itemText(d, stc1);
        SetFocus(GetDlgItem(d, edt1));
        // Selects the whole field, so the typed letter replaces its text instead of being added to
        // it.
        SendMessageA(GetDlgItem(d, edt1), EM_SETSEL, 0, -1);
        typeText("c"); // the default extension completes it
        key(VK_RETURN);
      },
  };
  ASSERT_TRUE(GetOpenFileNameA(&r.o));
  EXPECT_EQ(nameBefore, "untitled01.avi");
  EXPECT_EQ(labelAfter, dir + "/sub");
  EXPECT_EQ(std::string(r.buf), dir + "/sub/c.avi");
  // The flag reports an extension other than lpstrDefExt. Here the added one is the default
  // itself.
  EXPECT_FALSE(r.o.Flags & OFN_EXTENSIONDIFFERENT);
}

TEST_F(FileDialogTest, TheInitialFolderComesFromTheNameWhenNoneIsGiven) {
  folder("rec");
  std::string initial = dir + "/rec/untitled01.avi";
  Request r(dir, OFN_OVERWRITEPROMPT, initial.c_str());
  // Undoes what the constructor set, leaving the path in buf as the source of the folder. The file
  // itself does not exist, so OK brings up no overwrite prompt.
  r.o.lpstrInitialDir = nullptr;
  std::string label, name;
  steps = {[&](HWND d, BvDialogKind) {
    label = itemText(d, stc1);
    name = itemText(d, edt1);
    clickItem(d, IDOK);
  }};
  ASSERT_TRUE(GetSaveFileNameA(&r.o));
  EXPECT_EQ(label, dir + "/rec");
  EXPECT_EQ(name, "untitled01.avi");
  EXPECT_EQ(std::string(r.buf), initial);
  EXPECT_EQ(lastShown().title, "Save As");
}

TEST_F(FileDialogTest, WithoutNoChangeDirTheCurrentFolderFollowsTheChoice) {
  touch("x.txt");
  // Called with a null buffer, getcwd allocates the result, which is why these strings are freed
  // at the end.
  char* was = getcwd(nullptr, 0);
  Request keep(dir, 0);
  bvTestAnswerFile("x.txt");
  ASSERT_TRUE(GetOpenFileNameA(&keep.o));
  char* same = getcwd(nullptr, 0);
  EXPECT_STREQ(same, was);
  Request change(dir, 0);
  change.o.Flags &= ~static_cast<DWORD>(OFN_NOCHANGEDIR);
  bvTestAnswerFile("x.txt");
  ASSERT_TRUE(GetOpenFileNameA(&change.o));
  char* now = getcwd(nullptr, 0);
  // getcwd gives a path without symbolic links, while dir may contain one, for instance if /tmp is
  // a link. realpath makes the two comparable.
  char* real = realpath(dir.c_str(), nullptr);
  EXPECT_STREQ(now, real);
  // Goes back before TearDown deletes the folder. Otherwise the process would be left in a
  // directory that no longer exists.
  EXPECT_EQ(chdir(was), 0);
  std::free(was);
  std::free(same);
  std::free(now);
  std::free(real);
}

// The hook of the toolkit's file dialog: placement at init, the preview's
// questions, a refused OK.
struct HookLog {
  std::vector<UINT> codes;
  LPARAM initParam = 0;
  HWND parent = nullptr;
  std::string pathAtSelect;
  int refuse = 1;          // CDN_FILEOK refusals left
  std::vector<int> widths; // of WM_SIZE
};
// The dialog's hook is a plain function without captures, so it finds the running test's log
// through this pointer.
HookLog* g_log = nullptr;

// Runs for the hook's own child window, whose parent is the file dialog. It logs WM_INITDIALOG and
// the notification codes in order of arrival and keeps the WM_SIZE widths apart, so resizing does
// not disturb the expected sequence.
UINT_PTR CALLBACK recordingHook(HWND hdlg, UINT msg, WPARAM, LPARAM lp) {
  if (msg == WM_INITDIALOG) {
    g_log->initParam = lp;
    g_log->parent = GetParent(hdlg);
    SetWindowPos(g_log->parent, nullptr, 5, 6, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    g_log->codes.push_back(WM_INITDIALOG);
    return TRUE;
  }
  if (msg == WM_SIZE) g_log->widths.push_back(LOWORD(lp));
  if (msg != WM_NOTIFY) return 0;
  auto* n = reinterpret_cast<OFNOTIFYA*>(lp);
  g_log->codes.push_back(n->hdr.code);
  if (n->hdr.code == CDN_SELCHANGE) {
    char path[MAX_PATH] = {};
    LRESULT need =
        SendMessageA(GetParent(hdlg), CDM_GETFILEPATH, sizeof path, reinterpret_cast<LPARAM>(path));
    // CDM_GETFILEPATH returns the size it needs. The path is used only if that is positive and
    // fits the buffer.
    if (need > 0 && need <= static_cast<LRESULT>(sizeof path)) g_log->pathAtSelect = path;
  }
  if (n->hdr.code == CDN_FILEOK && g_log->refuse > 0) {
    // Refusing takes both a nonzero DWLP_MSGRESULT and a TRUE return. With refuse at 1 the first
    // OK is turned down and the count drops to 0, so the second falls through to return 0 and is
    // accepted.
    --g_log->refuse;
    SetWindowLongPtrA(hdlg, DWLP_MSGRESULT, 1);
    return TRUE;
  }
  return 0;
}

TEST_F(FileDialogTest, TheExplorerHookGetsItsNotificationsAndCanRefuseOk) {
  touch("pic.txt");
  HookLog log;
  g_log = &log;
  Request r(dir, OFN_EXPLORER | OFN_ENABLEHOOK | OFN_ENABLESIZING);
  r.o.lpfnHook = recordingHook;
  RECT placed{}, client{};
  int nameWidthBefore = 0, nameWidthAfter = 0;
  steps = {
      [&](HWND d, BvDialogKind) {
        GetWindowRect(d, &placed);
        RECT e;
        GetWindowRect(GetDlgItem(d, edt1), &e);
        nameWidthBefore = e.right - e.left;
        // Wider by 100: the name field and the hook's window follow.
        SetWindowPos(d, nullptr, 0, 0, placed.right - placed.left + 100, placed.bottom - placed.top,
                     SWP_NOMOVE | SWP_NOZORDER);
        GetClientRect(d, &client);
        GetWindowRect(GetDlgItem(d, edt1), &e);
        nameWidthAfter = e.right - e.left;
        // "pic.txt" is the second row, after [..].
        SendMessageA(GetDlgItem(d, lst1), 0x0186 /* LB_SETCURSEL */, 1, 0);
        SendMessageA(d, WM_COMMAND, MAKEWPARAM(lst1, 1 /* LBN_SELCHANGE */),
                     reinterpret_cast<LPARAM>(GetDlgItem(d, lst1)));
      },
      [&](HWND d, BvDialogKind) {
        // Row 2 of the combo box is the third filter, All, so nFilterIndex comes back as 3.
        SendMessageA(GetDlgItem(d, cmb1), kCbSetCurSel, 2, 0);
        SendMessageA(d, WM_COMMAND, MAKEWPARAM(cmb1, kCbnSelChange),
                     reinterpret_cast<LPARAM>(GetDlgItem(d, cmb1)));
      },
      [&](HWND d, BvDialogKind) { clickItem(d, IDOK); }, // refused by the hook
      [&](HWND d, BvDialogKind) { clickItem(d, IDOK); },
  };
  ASSERT_TRUE(GetOpenFileNameA(&r.o));
  // log is a local variable, so the pointer is cleared once the dialog can no longer call the
  // hook.
  g_log = nullptr;
  EXPECT_EQ(log.initParam, reinterpret_cast<LPARAM>(&r.o));
  EXPECT_EQ(log.parent, lastShown().hwnd);
  EXPECT_EQ(placed.left, 5);
  EXPECT_EQ(placed.top, 6);
  EXPECT_EQ(log.pathAtSelect, dir + "/pic.txt");
  const std::vector<UINT> expected = {WM_INITDIALOG,  CDN_INITDONE, CDN_FOLDERCHANGE, CDN_SELCHANGE,
                                      CDN_TYPECHANGE, CDN_FILEOK,   CDN_FILEOK};
  EXPECT_EQ(log.codes, expected);
  EXPECT_EQ(std::string(r.buf), dir + "/pic.txt");
  EXPECT_EQ(r.o.nFilterIndex, 3u);
  EXPECT_EQ(nameWidthAfter, nameWidthBefore + 100);
  ASSERT_FALSE(log.widths.empty());
  // A client rectangle starts at 0, so its right edge is the width. The last width the hook's
  // window received must match the widened dialog.
  EXPECT_EQ(log.widths.back(), client.right);
}

// Each row spoils one thing in an otherwise valid request, so the error can be put down to that
// change. The record of shown dialogs stays empty to the end, which proves that the checks come
// before any window.
TEST_F(FileDialogTest, BadRequestsFailWithTheirErrorAndShowNothing) {
  struct Row {
    const char* name;
    std::function<void(OPENFILENAMEA&)> spoil;
    DWORD error;
  };
  const Row rows[] = {
      {"size", [](OPENFILENAMEA& o) { o.lStructSize = 12; }, CDERR_STRUCTSIZE},
      {"no buffer", [](OPENFILENAMEA& o) { o.lpstrFile = nullptr; }, CDERR_INITIALIZATION},
      {"empty buffer", [](OPENFILENAMEA& o) { o.nMaxFile = 0; }, FNERR_BUFFERTOOSMALL},
      {"hook missing", [](OPENFILENAMEA& o) { o.Flags |= OFN_ENABLEHOOK | OFN_EXPLORER; },
       CDERR_NOHOOK},
      {"template",
       [](OPENFILENAMEA& o) {
         o.Flags |= OFN_ENABLETEMPLATE;
         o.lpTemplateName = "vokPreviewDlg";
       },
       CDERR_FINDRESFAILURE},
  };
  for (const Row& row : rows) {
    Request r(dir, 0);
    row.spoil(r.o);
    EXPECT_FALSE(GetOpenFileNameA(&r.o)) << row.name;
    EXPECT_EQ(CommDlgExtendedError(), row.error) << row.name;
  }
  EXPECT_FALSE(GetSaveFileNameA(nullptr));
  EXPECT_EQ(CommDlgExtendedError(), DWORD(CDERR_STRUCTSIZE));
  EXPECT_TRUE(bvTestShownDialogs().empty());
}

TEST_F(FileDialogTest, AnUnendedInitialNameIsReadOnlyWithinTheBuffer) {
  touch("abcd");
  // The block has exactly the four bytes that nMaxFile declares, so reading on in search of a
  // terminator would leave the allocation. Escape then ends the dialog without a choice.
  char* four = static_cast<char*>(std::malloc(4));
  std::memcpy(four, "abcd", 4); // no end within nMaxFile
  Request r(dir, 0);
  r.o.lpstrFile = four;
  r.o.nMaxFile = 4;
  std::string name;
  steps = {[&](HWND d, BvDialogKind) {
    name = itemText(d, edt1);
    key(VK_ESCAPE);
  }};
  EXPECT_FALSE(GetOpenFileNameA(&r.o));
  EXPECT_EQ(name, "abcd");
  std::free(four);
}

} // namespace

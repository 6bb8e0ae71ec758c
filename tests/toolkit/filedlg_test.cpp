// The "filedlg" class over a temporary folder tree with Latin-1 names, the
// system's dialogs answered by script: open, save, several files, filters,
// the folder browser, FILE_CB, the owner and the placement, the current
// folder, and no idle function while the dialog runs.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "driver_fixture.h"
#include "platform/code_page.h"
#include "platform/testing_dialogs.h"

namespace {

namespace fs = std::filesystem;
using drv_test::DriverTest;

// "ação.avi", "música" and "vídeo.avi" in Latin-1 bytes.
const std::string kAction = "a\xe7\xe3o.avi";
const std::string kMusic = "m\xfasica";
// The literal is split because a hex escape takes in every hex digit after it: unsplit, the d and
// e of "deo" would join \xed. In kMusic the letter after \xfa is an s, which ends the escape by
// itself.
const std::string kVideo = "v\xed"
                           "deo.avi";

class FileDialogTest : public DriverTest {
protected:
  void SetUp() override {
    DriverTest::SetUp();
    // mkdtemp writes the unique name over the X's, so the pattern must be a writable array and not
    // a pointer to a literal.
    char pattern[] = "/tmp/bivista-filedlg-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root = pattern;
    fs::create_directory(bvDiskName(root + "/" + kMusic));
    touch(root + "/" + kAction);
    touch(root + "/" + kVideo);
    touch(root + "/notes.txt");
    touch(root + "/" + kMusic + "/faixa.avi");
  }
  void TearDown() override {
    std::error_code ec;
    // The error_code overload reports a failure without throwing. The root's own name is plain
    // ASCII, so it needs no bvDiskName here, unlike the names below it.
    fs::remove_all(root, ec);
    DriverTest::TearDown();
  }
  // The names are the code page's (Latin-1); on disk they are UTF-8.
  static void touch(const std::string& path) { std::ofstream(bvDiskName(path)) << "x"; }
  // A null type leaves DIALOGTYPE unset, and the tests that pass null expect the behaviour of an
  // open dialog. Each dialog starts in the temporary folder, so scripted answers can be bare
  // names.
  VokElement* dialog(const char* type) {
    VokElement* e = keep(VokCreateFileDialog());
    if (type) VokSetAttribute(e, "DIALOGTYPE", type);
    VokSetAttributeCopy(e, "DIRECTORY", root.c_str());
    return e;
  }
  // Turns a null result into the text "(unset)", since a std::string must not be built from null.
  // Tests can then compare unset attributes like any other value.
  static std::string attr(VokElement* e, const char* name) {
    const char* v = VokGetAttribute(e, name);
    return v ? v : "(unset)";
  }
  std::string root;
};

TEST_F(FileDialogTest, IsAClassWithOnlyAPopup) {
  VokElement* e = dialog(nullptr);
  EXPECT_STREQ(VokClassNameOf(e), "filedlg");
  // VokPopup returns only once the dialog has closed, so each scripted answer has to be queued
  // before the call.
  bvTestAnswerButton(IDCANCEL);
  // Cancelling is not an error of the popup: the call still returns 0, and only STATUS tells the
  // outcome. VALUE and FILEEXIST stay unset.
  EXPECT_EQ(VokPopup(e, -1, -1), 0);
  EXPECT_EQ(attr(e, "STATUS"), "-1");
  EXPECT_EQ(attr(e, "VALUE"), "(unset)");
  EXPECT_EQ(attr(e, "FILEEXIST"), "(unset)");
}

TEST_F(FileDialogTest, SaveNamesTheGivenFileFirstAndANewNameIsStatusOne) {
  VokElement* e = dialog("SAVE");
  VokSetAttribute(e, "TITLE", "File Save");
  VokSetAttribute(e, "FILTER", "*.avi");
  VokSetAttribute(e, "FILE", "untitled01.avi");
  bvTestAnswerButton(IDOK);  // OK on the name the dialog starts with
  bvTestAnswerButton(IDYES); // the question whether to create it
  ASSERT_EQ(VokPopup(e, -1, -1), 0);
  EXPECT_EQ(attr(e, "VALUE"), root + "/untitled01.avi");
  EXPECT_EQ(attr(e, "STATUS"), "1");
  EXPECT_EQ(attr(e, "FILEEXIST"), "NO");
  EXPECT_EQ(attr(e, "FILTERUSED"), "1");
  auto shown = bvTestShownDialogs();
  // Guards the shown[0] below. The count is left open upwards, as only the first record, the save
  // dialog itself, matters here.
  ASSERT_GE(shown.size(), 1u);
  EXPECT_EQ(shown[0].kind, BvDialogKind::SaveFile);
  EXPECT_EQ(shown[0].title, "File Save");
}

TEST_F(FileDialogTest, OpenAnExistingLatin1Name) {
  VokElement* e = dialog(nullptr);
  VokSetAttribute(e, "FILTER", "*.avi");
  VokSetAttribute(e, "FILTERINFO",
                  "V\xed"
                  "deos");
  bvTestAnswerFile(kAction.c_str());
  ASSERT_EQ(VokPopup(e, -1, -1), 0);
  // VALUE comes back in the code page's bytes, not in the UTF-8 of the disk, so it compares
  // directly with the Latin-1 constant.
  EXPECT_EQ(attr(e, "VALUE"), root + "/" + kAction);
  EXPECT_EQ(attr(e, "STATUS"), "0");
  EXPECT_EQ(attr(e, "FILEEXIST"), "YES");
  EXPECT_EQ(attr(e, "FILTERUSED"), "1");
}

TEST_F(FileDialogTest, OpenRefusesAMissingFileUnlessAllowed) {
  struct Row {
    const char* allowNew;
    const char* status; // after typing a new name (and answering the questions)
  };
  // The toolkit's yes-no words, in any case; another word counts as unset.
  const Row rows[] = {{nullptr, "-1"}, {"NO", "-1"}, {"off", "-1"}, {"YES", "1"},
                      {"ON", "1"},     {"yes", "1"}, {"On", "1"},   {"MAYBE", "-1"}};
  for (const Row& r : rows) {
    VokElement* e = dialog(nullptr);
    VokSetAttribute(e, "ALLOWNEW", r.allowNew);
    bvTestAnswerFile("novo.avi");
    // With "yes" the row expects "1": IDYES agrees to create the file, the popup ends and the
    // IDCANCEL below stays unused. With "MAYBE" it expects "-1": IDOK closes the refusal, the
    // dialog is still open, and IDCANCEL ends it.
    bvTestAnswerButton(r.status[0] == '1' ? IDYES : IDOK); // create it / the refusal
    bvTestAnswerButton(IDCANCEL);                          // left open when refused
    ASSERT_EQ(VokPopup(e, -1, -1), 0);
    EXPECT_EQ(attr(e, "STATUS"), r.status) << (r.allowNew ? r.allowNew : "unset");
    bvComdlgTestReset(); // an answer left over when the name was taken
  }
}

TEST_F(FileDialogTest, ExtendedFiltersAndTheFilterChosen) {
  // The row holds FILTERUSED before the popup, the filter number given with the answer (0 leaves
  // the choice alone), and FILTERUSED expected afterwards. So {"2", 1, "1"} starts on the second
  // filter and ends on the first.
  struct Row {
    const char* first;
    int answered;
    const char* used;
  };
  const Row rows[] = {{nullptr, 0, "1"}, {"2", 0, "2"}, {"2", 1, "1"}, {"1", 2, "2"}};
  for (const Row& r : rows) {
    VokElement* e = dialog(nullptr);
    // Descriptions and patterns alternate between bars, which makes *.avi filter 1 and *.txt
    // filter 2, counted from 1.
    VokSetAttribute(e, "EXTFILTER",
                    "V\xed"
                    "deos|*.avi|Textos|*.txt");
    VokSetAttribute(e, "FILTERUSED", r.first);
    bvTestAnswerFile("notes.txt", r.answered);
    ASSERT_EQ(VokPopup(e, -1, -1), 0);
    EXPECT_EQ(attr(e, "FILTERUSED"), r.used) << (r.first ? r.first : "unset") << " " << r.answered;
    // notes.txt is accepted in every row, also where *.avi is the filter in use: the filter does
    // not refuse a name that is typed.
    EXPECT_EQ(attr(e, "STATUS"), "0");
  }
}

TEST_F(FileDialogTest, SeveralFilesComeAsFolderAndNamesEachEndingInABar) {
  VokElement* e = dialog(nullptr);
  VokSetAttribute(e, "MULTIPLEFILES", "YES");
  // Several names are typed as quoted strings with a space between them. The expected value has
  // the folder first, then each name, with a bar after every part including the last.
  bvTestAnswerFile(("\"" + kAction + "\" \"" + kVideo + "\"").c_str());
  ASSERT_EQ(VokPopup(e, -1, -1), 0);
  EXPECT_EQ(attr(e, "VALUE"), root + "|" + kAction + "|" + kVideo + "|");
  EXPECT_EQ(attr(e, "STATUS"), "0");

  VokElement* one = dialog(nullptr);
  VokSetAttribute(one, "MULTIPLEFILES", "ON");
  bvTestAnswerFile(kVideo.c_str());
  ASSERT_EQ(VokPopup(one, -1, -1), 0);
  EXPECT_EQ(attr(one, "VALUE"), root + "/" + kVideo) << "one name is a plain path";
}

TEST_F(FileDialogTest, FolderBrowser) {
  VokElement* e = dialog("DIR");
  VokSetAttribute(e, "TITLE", "Pasta");
  bvTestAnswerButton(IDCANCEL);
  ASSERT_EQ(VokPopup(e, -1, -1), 0);
  EXPECT_EQ(attr(e, "STATUS"), "-1");
  EXPECT_EQ(attr(e, "VALUE"), "(unset)");

  std::string music = root + "/" + kMusic;
  // The same element is popped up again, so the second run must replace the STATUS of -1 left by
  // the cancelled one.
  VokSetAttributeCopy(e, "DIRECTORY", music.c_str());
  bvTestAnswerButton(IDOK); // OK on the folder the browser starts in
  ASSERT_EQ(VokPopup(e, -1, -1), 0);
  EXPECT_EQ(attr(e, "STATUS"), "0");
  EXPECT_EQ(attr(e, "VALUE"), music);
  EXPECT_EQ(attr(e, "FILEEXIST"), "(unset)");
  auto shown = bvTestShownDialogs();
  // Both popups of this test are on record, the cancelled one first, so index 1 is the accepted
  // one.
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1].kind, BvDialogKind::Folder);
}

// Kept at namespace scope because the callback is a plain function with no user pointer. The test
// clears it before use.
std::vector<std::string> fileEvents;
// The file can be null, so an event without one is recorded as its status alone, such as "INIT",
// and one with a file as "OK notes.txt". VOK_IGNORE is returned only for an OK on a path
// containing "notes"; everything else gets VOK_DEFAULT.
int fileCb(VokElement*, char* file, char* status) {
  std::string s = status;
  if (file) s += std::string(" ") + fs::path(file).filename().string();
  fileEvents.push_back(s);
  return s.rfind("OK", 0) == 0 && file && std::string(file).find("notes") != std::string::npos
             ? VOK_IGNORE
             : VOK_DEFAULT;
}

TEST_F(FileDialogTest, FileCallbackFollowsTheDialogAndMayRefuseOk) {
  fileEvents.clear();
  VokRegisterFunction("filecb", vokFn(&fileCb));
  VokElement* e = dialog(nullptr);
  VokSetAttribute(e, "FILE_CB", "filecb");
  bvTestAnswerFile("notes.txt"); // refused: the dialog stays
  bvTestAnswerFile(kVideo.c_str());
  ASSERT_EQ(VokPopup(e, -1, -1), 0);
  EXPECT_EQ(attr(e, "VALUE"), root + "/" + kVideo);
  // Four is the least possible: INIT, the refused OK, the accepted OK and FINISH. Other events may
  // come between them, so the two OKs are searched for and only the ends have a fixed position.
  ASSERT_GE(fileEvents.size(), 4u);
  EXPECT_EQ(fileEvents.front(), "INIT");
  EXPECT_NE(std::find(fileEvents.begin(), fileEvents.end(), "OK notes.txt"), fileEvents.end());
  EXPECT_NE(std::find(fileEvents.begin(), fileEvents.end(), "OK " + kVideo), fileEvents.end());
  EXPECT_EQ(fileEvents.back(), "FINISH");
}

struct Placed {
  RECT rect{};
  bool seen = false;
};
// Measures the dialog on the first call only, so that later calls cannot overwrite the placement
// found first.
bool recordPlace(HWND dialog, BvDialogKind, int, void* user) {
  auto* p = static_cast<Placed*>(user);
  if (!p->seen) {
    GetWindowRect(dialog, &p->rect);
    p->seen = true;
  }
  return false;
}

TEST_F(FileDialogTest, OwnerAndPlacement) {
  VokElement* main = keep(VokCreateDialog(VokCreateLabel("main")));
  VokSetName("app_dialog", main);
  ASSERT_EQ(VokShow(main), 0);
  struct Row {
    int x, y;
    bool corner; // bottom right instead of top left
  };
  // -2 puts the dialog at the left or top edge, which is 0, and -3 at the right or bottom edge,
  // which is 1280 or 1024 on this screen. Other values are taken as the coordinates themselves.
  const Row rows[] = {{-2, -2, false}, {-3, -3, true}, {40, 50, false}};
  for (const Row& r : rows) {
    Placed placed;
    bvTestSetDialogIdleHook(recordPlace, &placed);
    VokElement* e = dialog("SAVE");
    VokSetAttribute(e, "PARENTDIALOG", "app_dialog");
    bvTestAnswerButton(IDCANCEL);
    ASSERT_EQ(VokPopup(e, r.x, r.y), 0);
    // The hook holds a pointer to this round's local variable, so it is taken out before that
    // variable goes away.
    bvTestSetDialogIdleHook(nullptr, nullptr);
    ASSERT_TRUE(placed.seen);
    if (r.corner) {
      EXPECT_EQ(placed.rect.right, 1280);
      EXPECT_EQ(placed.rect.bottom, 1024);
    } else {
      EXPECT_EQ(placed.rect.left, r.x < 0 ? 0 : r.x);
      EXPECT_EQ(placed.rect.top, r.y < 0 ? 0 : r.y);
    }
    EXPECT_EQ(bvTestShownDialogs().back().owner, win(main));
    EXPECT_TRUE(bvTestShownDialogs().back().ownerDisabled);
  }
}

TEST_F(FileDialogTest, CurrentFolderRestoredUnlessNoChangeDirIsNo) {
  char before[4096];
  ASSERT_NE(getcwd(before, sizeof before), nullptr);
  VokElement* e = dialog(nullptr);
  bvTestAnswerFile(("" + kMusic + "/faixa.avi").c_str());
  ASSERT_EQ(VokPopup(e, -1, -1), 0);
  char after[4096];
  ASSERT_NE(getcwd(after, sizeof after), nullptr);
  EXPECT_STREQ(after, before);

  VokSetAttribute(e, "NOCHANGEDIR", "NO");
  bvTestAnswerFile(("" + kMusic + "/faixa.avi").c_str());
  ASSERT_EQ(VokPopup(e, -1, -1), 0);
  ASSERT_NE(getcwd(after, sizeof after), nullptr);
  // The process's folder as the file system names it.
  EXPECT_EQ(std::string(after), bvDiskName(root + "/" + kMusic));
  // The current folder belongs to the whole process. Without this, later tests would start inside
  // a tree that TearDown deletes.
  ASSERT_EQ(chdir(before), 0);
}

int idleCalls = 0;
int countIdle() {
  ++idleCalls;
  return VOK_DEFAULT;
}
// Copies the number of idle calls so far when the hook is called with count 0, that is, while the
// dialog is still running.
bool idleDuring(HWND, BvDialogKind, int count, void* user) {
  if (count == 0) *static_cast<int*>(user) = idleCalls;
  return false;
}

TEST_F(FileDialogTest, NoIdleFunctionWhileTheDialogRuns) {
  VokElement* main = keep(VokCreateDialog(VokCreateLabel("main")));
  ASSERT_EQ(VokShow(main), 0);
  VokRegisterFunction("vok-idle", vokFn(&countIdle));
  // Idle calls made while the events are flushed come before the reset below, so they are not
  // counted against the dialog.
  VokFlushEvents();
  idleCalls = 0;
  // Starting at -1 makes the final 0 prove two things: the hook did run, and no idle call had
  // happened by then.
  int seen = -1;
  bvTestSetDialogIdleHook(idleDuring, &seen);
  VokElement* e = dialog(nullptr);
  // The dialog runs until nothing answers it.
  ASSERT_EQ(VokPopup(e, -1, -1), 0);
  bvTestSetDialogIdleHook(nullptr, nullptr);
  VokRegisterFunction("vok-idle", nullptr);
  EXPECT_EQ(seen, 0);
  EXPECT_EQ(attr(e, "STATUS"), "-1");
  EXPECT_EQ(vokwinNativeBoxOpen(), 0);
}

} // namespace

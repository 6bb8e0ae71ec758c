// The predefined dialogs, each driven from inside its own modal loop by
// injected clicks and keys (the idle function runs there) or, for the
// message box and the file selection, by the platform's scripted answers:
// their results, texts, attributes and the language of their buttons.
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "driver_fixture.h"
#include "platform/testing_dialogs.h"

namespace {

using drv_test::DriverTest;

// Steps run one per idle call while a popup is up; a popup left open when
// they are done is ended and noted, so no test can hang.
std::vector<std::function<void()>> steps;
// Index of the step to run next. It has to go back to 0 whenever steps is replaced or cleared;
// when steps are only appended it may stay, since it then already points at the first new one.
size_t nextStep = 0;
bool leftOpen = false;

// Runs as the toolkit's idle function. Outside a modal loop it does nothing, so the steps wait
// until a popup is really up and are executed from inside that popup's own loop.
int scriptIdle() {
  if (!vokwinModalActive()) return VOK_DEFAULT;
  if (nextStep < steps.size()) {
    // The index moves on before the step runs, because a step may open another dialog whose loop
    // calls this function again; the nested call must find the following step. The step runs in
    // place inside the vector, so a step must not change steps itself.
    steps[nextStep++]();
    return VOK_DEFAULT;
  }
  static int waited = 0;
  // A finished script may still have clicks or messages on their way, so the popup gets 200
  // counted idle calls to close. The next one ends it with VOK_CLOSE and sets leftOpen, which
  // TearDown reports as a failure.
  if (++waited > 200) {
    waited = 0;
    leftOpen = true;
    return VOK_CLOSE;
  }
  return VOK_DEFAULT;
}

VokElement* named(const char* name) {
  return VokFindByName(name);
}

// Injects a click on an element; the popup's loop handles it.
void clickOn(const char* name) {
  VokElement* e = named(name);
  // A failed ASSERT leaves only this helper; the step that called it carries on with its next
  // statement.
  ASSERT_NE(e, nullptr) << name;
  // The point lies 4 pixels inside the element's own client area and is converted to screen
  // coordinates before it is injected.
  POINT p{4, 4};
  ClientToScreen(vokwinWindowOf(e), &p);
  bvTestMouseClick(p.x, p.y);
}

void pressKey(int vk) {
  bvTestKeyPress(vk);
}

// The list of the list dialog around a named button.
VokElement* listOf(const char* button) {
  VokElement* dialog = VokDialogOf(named(button));
  // The list sits two levels down, as the first child of the dialog's first child.
  return dialog && dialog->firstChild ? dialog->firstChild->firstChild : nullptr;
}

class PredefinedTest : public DriverTest {
protected:
  void SetUp() override {
    DriverTest::SetUp();
    steps.clear();
    nextStep = 0;
    leftOpen = false;
    // The base SetUp runs first, and the script is registered only once steps, nextStep and
    // leftOpen are reset, so no step of an earlier test can run.
    VokRegisterFunction("vok-idle", vokFn(&scriptIdle));
  }
  void TearDown() override {
    // The script is taken out before the checks. They run ahead of the base TearDown, while names
    // and windows can still be looked up; a button name still found means that a dialog was not
    // destroyed.
    VokRegisterFunction("vok-idle", nullptr);
    EXPECT_FALSE(leftOpen) << "a dialog was left open by its script";
    EXPECT_FALSE(vokwinModalActive());
    EXPECT_EQ(vokwinShownCount(), 0);
    for (const char* n :
         {"VokListOkButton", "VokListCancelButton", "VokAlarmButton1", "VokAlarmButton2",
          "VokAlarmButton3", "vokDataEntryOkButton", "vokDataEntryCancelButton",
          "VokGetTextOkButton", "VokGetTextCancelButton"})
      EXPECT_EQ(VokFindByName(n), nullptr) << n << " outlived its dialog";
    DriverTest::TearDown();
  }
  // Appends to the script without touching nextStep, so it can also be used after an earlier
  // dialog has consumed all its steps.
  static void then(std::function<void()> step) { steps.push_back(std::move(step)); }
};

// Item texts in Latin-1, \xea being an e with circumflex. VokListDialog counts the initial item
// from 1 but answers from 0: starting on item 3 and pressing OK gives 2.
const char* items[] = {"um", "dois", "tr\xeas", "quatro"};

TEST_F(PredefinedTest, ButtonTextsFollowTheLanguage) {
  struct Row {
    const char* language;
    const char* ok;
    const char* cancel;
  };
  // The language is matched exactly. The lower-case row comes right after "ENGLISH" and still
  // expects the Portuguese texts, so an unknown language falls back to them and does not keep the
  // previous one.
  const Row rows[] = {{"PORTUGUESE", "Confirma", "Cancela"},
                      {"ENGLISH", "OK", "Cancel"},
                      {"english", "Confirma", "Cancela"},
                      {"", "Confirma", "Cancela"}};
  for (const Row& r : rows) {
    VokSetLanguage(r.language);
    std::string ok, cancel;
    then([&] {
      // The texts are copied into strings here because the buttons are gone once VokListDialog
      // returns.
      ok = VokGetAttribute(named("VokListOkButton"), "TITLE");
      cancel = VokGetAttribute(named("VokListCancelButton"), "TITLE");
      clickOn("VokListCancelButton");
    });
    EXPECT_EQ(VokListDialog(1, "Lista", 4, items, 1, 10, 5, nullptr), -1);
    EXPECT_EQ(ok, r.ok) << r.language;
    EXPECT_EQ(cancel, r.cancel) << r.language;
    steps.clear();
    nextStep = 0;
  }
  // The language outlives the dialogs, so it is put back for the tests that follow.
  VokSetLanguage("PORTUGUESE");
}

TEST_F(PredefinedTest, SingleChoiceList) {
  struct Row {
    const char* name;
    int count, initial;
    std::function<void()> act;
    int result;
  };
  // An initial item of 0, or 9 out of 4, starts on item 1 and so answers 0. Closing by the close
  // box keeps the selection, item 2 giving 1, whereas Cancel and Escape answer -1.
  const Row rows[] = {
      {"initial 0 starts on item 1", 4, 0, [] { clickOn("VokListOkButton"); }, 0},
      {"initial 3 kept", 4, 3, [] { clickOn("VokListOkButton"); }, 2},
      {"initial past the end", 4, 9, [] { clickOn("VokListOkButton"); }, 0},
      {"cancel", 4, 2, [] { clickOn("VokListCancelButton"); }, -1},
      {"enter is OK", 4, 2, [] { pressKey(VK_RETURN); }, 1},
      {"escape is Cancel", 4, 2, [] { pressKey(VK_ESCAPE); }, -1},
      {"closed by its close box answers the item selected", 4, 2,
       [] {
         // The message is posted, not sent, so this step returns first and the dialog's own loop
         // handles the close afterwards.
         PostMessageA(vokwinWindowOf(VokDialogOf(named("VokListOkButton"))), WM_SYSCOMMAND,
                      SC_CLOSE, 0);
       },
       1},
      {"empty list has nothing to choose", 0, 1, [] { clickOn("VokListOkButton"); }, -1},
  };
  for (const Row& r : rows) {
    steps = {r.act};
    nextStep = 0;
    EXPECT_EQ(VokListDialog(1, "Lista", r.count, items, r.initial, 10, 5, nullptr), r.result)
        << r.name;
  }
}

// The buttons' names are global: a list opened from a list takes them over
// and drops them when it closes, and the first list still answers its keys.
TEST_F(PredefinedTest, KeysOfAListStillWorkAfterANestedListClosed) {
  struct Row {
    const char* name;
    int vk;
    int result;
  };
  for (const Row& r : {Row{"enter is OK", VK_RETURN, 1}, Row{"escape is Cancel", VK_ESCAPE, -1}}) {
    int inner = -9;
    // The first step blocks inside the inner dialog. The second therefore runs from the inner loop
    // and closes that list with Enter, item 3 giving 2; the third runs once the outer loop is back
    // in control.
    steps = {[&inner] { inner = VokListDialog(1, "Dentro", 4, items, 3, 10, 5, nullptr); },
             [] { pressKey(VK_RETURN); }, [vk = r.vk] { pressKey(vk); }};
    nextStep = 0;
    EXPECT_EQ(VokListDialog(1, "Fora", 4, items, 2, 10, 5, nullptr), r.result) << r.name;
    EXPECT_EQ(inner, 2) << r.name;
    // Shows that all three steps ran, so the outer list was ended by its key and not by something
    // earlier.
    EXPECT_EQ(nextStep, steps.size()) << r.name;
  }
}

TEST_F(PredefinedTest, ListDialogTreeAndAttributes) {
  VokSetGlobal("PARENTDIALOG", "app_dialog");
  std::string size1, size5, value, title, enter, esc, parent, resize, minbox, maxbox;
  then([&] {
    VokElement* list = listOf("VokListOkButton");
    VokElement* dialog = VokDialogOf(list);
    size5 = VokGetAttributeLocal(list, "SIZE");
    value = VokGetAttribute(list, "VALUE");
    title = VokGetAttribute(dialog, "TITLE");
    enter = VokGetAttribute(dialog, "DEFAULTENTER");
    esc = VokGetAttribute(dialog, "DEFAULTESC");
    parent = VokGetAttribute(dialog, "PARENTDIALOG");
    resize = VokGetAttribute(dialog, "RESIZE");
    minbox = VokGetAttribute(dialog, "MINBOX");
    maxbox = VokGetAttribute(dialog, "MAXBOX");
    // The items are attributes named by their number from 1; the number after the last one, 5
    // here, is unset.
    EXPECT_STREQ(VokGetAttribute(list, "3"), "tr\xeas");
    EXPECT_EQ(VokGetAttribute(list, "5"), nullptr);
    clickOn("VokListOkButton");
  });
  EXPECT_EQ(VokListDialog(1, "Escolha", 4, items, 2, 10, 5, nullptr), 1);
  then([&] {
    size1 = VokGetAttributeLocal(listOf("VokListOkButton"), "SIZE");
    clickOn("VokListOkButton");
  });
  EXPECT_EQ(VokListDialog(1, "Escolha", 4, items, 2, 7, 1, nullptr), 1);
  // The width grows by 5 for each column asked for: 10 give 50 and 7 give 35. The height is not
  // proportional to the lines: 5 give 49 and 1 gives 16.
  EXPECT_EQ(size5, "50x49");
  EXPECT_EQ(size1, "35x16");
  EXPECT_EQ(value, "2");
  EXPECT_EQ(title, "Escolha");
  EXPECT_EQ(enter, "VokListOkButton");
  EXPECT_EQ(esc, "VokListCancelButton");
  EXPECT_EQ(parent, "app_dialog");
  EXPECT_EQ(resize, "NO");
  EXPECT_EQ(minbox, "NO");
  EXPECT_EQ(maxbox, "NO");
  // The global would otherwise reach the dialogs of later tests.
  VokSetGlobal("PARENTDIALOG", nullptr);
}

// The list raises its ACTION as the driver does: (list, text, item, state).
void select(int item, int state = 1) {
  VokElement* list = listOf("VokListOkButton");
  // ACTION holds the name of a registered function, not a pointer, so the callback has to be
  // looked up before it can be called.
  VokFunction f = VokFindFunction(VokGetAttribute(list, "ACTION"));
  ASSERT_NE(f, nullptr);
  int r = vokFnAs<VokListActionCb>(f)(list, const_cast<char*>(items[item - 1]), item, state);
  // Calling the callback directly bypasses the driver, so the helper itself has to act on
  // VOK_CLOSE and end the popup's loop.
  if (r == VOK_CLOSE) vokwinEndLoop(vokwinWindowOf(list));
}

TEST_F(PredefinedTest, DoubleClickOnAnItemEndsTheListAtOnce) {
  then([] { select(3); });
  then([] {
    bvTestAdvanceClock(200);
    select(3);
  });
  // No button is clicked: two selections of item 3 within 200 ms close the list by themselves and
  // answer 2.
  EXPECT_EQ(VokListDialog(1, "Lista", 4, items, 1, 10, 5, nullptr), 2);

  // Slower than half a second, or another item, is no double click.
  then([] { select(2); });
  then([] {
    bvTestAdvanceClock(600);
    select(2);
  });
  // Only 100 ms have passed since the last selection, but that was item 2, so the time alone does
  // not make a double click.
  then([] {
    bvTestAdvanceClock(100);
    select(4);
  });
  then([] { select(1, 0); }); // a deselection changes nothing
  then([] { clickOn("VokListOkButton"); });
  // Item 4 was the last one selected, hence 3; had the deselection of item 1 counted, the answer
  // would be 0.
  EXPECT_EQ(VokListDialog(1, "Lista", 4, items, 1, 10, 5, nullptr), 3);
}

TEST_F(PredefinedTest, MultipleChoiceRewritesTheMarks) {
  struct Row {
    const char* name;
    const char* chosen; // the list's selection when the dialog ends
    const char* button;
    int result;
    std::vector<int> marks;
  };
  // With multiple choice the result only tells OK from Cancel: two chosen items still give 1. The
  // choice itself comes back in the marks, and Cancel writes them as well.
  const Row rows[] = {
      {"OK", "-++-", "VokListOkButton", 1, {0, 1, 1, 0}},
      {"Cancel rewrites too", "+--+", "VokListCancelButton", -1, {1, 0, 0, 1}},
      {"a shorter answer leaves the rest unmarked", "+", "VokListOkButton", 1, {1, 0, 0, 0}},
  };
  for (const Row& r : rows) {
    // The marks are both input and output, so each row starts from a fresh array; 1, 0, 1, 0
    // becomes the initial list value "+-+-".
    int marks[4] = {1, 0, 1, 0};
    std::string initial, multiple;
    steps = {[&] {
               VokElement* list = listOf("VokListOkButton");
               initial = VokGetAttribute(list, "VALUE");
               multiple = VokGetAttribute(list, "MULTIPLE");
               VokSetAttribute(list, "VALUE", r.chosen);
             },
             [&] { clickOn(r.button); }};
    nextStep = 0;
    EXPECT_EQ(VokListDialog(2, "Marcas", 4, items, 1, 10, 5, marks), r.result) << r.name;
    EXPECT_EQ(initial, "+-+-") << r.name;
    EXPECT_EQ(multiple, "YES") << r.name;
    EXPECT_EQ(std::vector<int>(marks, marks + 4), r.marks) << r.name;
  }
}

TEST_F(PredefinedTest, AlarmButtonsLinesAndKeys) {
  // Without a first button no alarm is shown and the answer is 0, even though a second and a third
  // are given.
  EXPECT_EQ(VokAlarm("Aviso", "texto", nullptr, "b", "c"), 0);
  EXPECT_TRUE(bvTestShownDialogs().empty());

  struct Row {
    const char* name;
    const char *b1, *b2, *b3;
    std::function<void()> act;
    int result;
  };
  // Answers are button numbers from 1. Escape goes to the last button given, 2 of two or 1 of one,
  // while the close box gives 0, which no button does.
  const Row rows[] = {
      {"second of two", "Sim", "N\xe3o", nullptr, [] { clickOn("VokAlarmButton2"); }, 2},
      {"escape presses the last given", "Sim", "N\xe3o", nullptr, [] { pressKey(VK_ESCAPE); }, 2},
      {"enter presses the first", "Sim", "N\xe3o", "Talvez", [] { pressKey(VK_RETURN); }, 1},
      {"third of three", "Sim", "N\xe3o", "Talvez", [] { clickOn("VokAlarmButton3"); }, 3},
      {"escape with one button", "OK", nullptr, nullptr, [] { pressKey(VK_ESCAPE); }, 1},
      {"closed otherwise", "Sim", "N\xe3o", nullptr,
       [] {
         PostMessageA(vokwinWindowOf(VokDialogOf(named("VokAlarmButton1"))), WM_SYSCOMMAND,
                      SC_CLOSE, 0);
       },
       0},
  };
  for (const Row& r : rows) {
    steps = {r.act};
    nextStep = 0;
    EXPECT_EQ(VokAlarm("Aviso", "linha um\nlinha dois", r.b1, r.b2, r.b3), r.result) << r.name;
  }
}

TEST_F(PredefinedTest, AlarmMessageLines) {
  struct Row {
    const char* message;
    std::vector<std::string> lines;
  };
  // A newline at the end adds no line, but an empty line between two others is kept: "a\n\nb"
  // gives three. Empty and null messages both give none.
  const Row rows[] = {{"linha um\nlinha dois", {"linha um", "linha dois"}},
                      {"s\xf3 uma\n", {"s\xf3 uma"}},
                      {"a\n\nb", {"a", "", "b"}},
                      {"", {}},
                      {nullptr, {}}};
  for (const Row& r : rows) {
    std::vector<std::string> seen;
    std::string escName, align;
    steps = {[&] {
      VokElement* dialog = VokDialogOf(named("VokAlarmButton1"));
      // dialog > vbox > (fill, lines, fill, buttons)
      VokElement* lines = dialog->firstChild->firstChild->brother;
      align = VokGetAttribute(lines, "ALIGNMENT");
      // Each line is a row of its own whose text is held by the second child, so the loop steps
      // over the first one.
      for (VokElement* row = lines->firstChild; row; row = row->brother)
        seen.push_back(VokGetAttribute(row->firstChild->brother, "TITLE"));
      escName = VokGetAttribute(dialog, "DEFAULTESC");
      clickOn("VokAlarmButton1");
    }};
    nextStep = 0;
    EXPECT_EQ(VokAlarm(nullptr, r.message, "OK", nullptr, nullptr), 1);
    // The message may be null, which must not be streamed as a C string.
    EXPECT_EQ(seen, r.lines) << (r.message ? r.message : "null");
    EXPECT_EQ(align, "ACENTER");
    EXPECT_EQ(escName, "VokAlarmButton1");
  }
}

TEST_F(PredefinedTest, DataEntryReturnsNewCopiesAlsoOnCancel) {
  struct Row {
    const char* button;
    int result;
  };
  for (const Row& r : {Row{"vokDataEntryOkButton", 1}, Row{"vokDataEntryCancelButton", -1}}) {
    int maxLengths[2] = {8, 20};
    int widths[2] = {10, 4};
    const char* labels[2] = {"Nome", "Endere\xe7o"};
    char first[] = "Ana";
    // The second value starts as null, which the dialog accepts as a field without initial text.
    char* values[2] = {first, nullptr};
    std::string size0, nc0, size1, cancelAction;
    steps = {[&] {
               VokElement* dialog = VokDialogOf(named("vokDataEntryOkButton"));
               // dialog > vbox > frame > entries
               VokElement* entries = dialog->firstChild->firstChild->firstChild;
               // The edit field is the third child of its row, reached by two steps along the
               // brothers.
               VokElement* t0 = entries->firstChild->firstChild->brother->brother;
               VokElement* t1 = entries->firstChild->brother->firstChild->brother->brother;
               size0 = VokGetAttributeLocal(t0, "SIZE");
               nc0 = VokGetAttribute(t0, "NC");
               size1 = VokGetAttributeLocal(t1, "SIZE");
               cancelAction = VokGetAttribute(named("vokDataEntryCancelButton"), "ACTION");
               EXPECT_STREQ(VokGetAttribute(t0, "VALUE"), "Ana");
               VokSetAttribute(t1, "VALUE", "Rua \xc1gua");
             },
             [&] { clickOn(r.button); }};
    nextStep = 0;
    EXPECT_EQ(VokDataEntry(2, maxLengths, widths, "Ficha", labels, values), r.result);
    // Widths become SIZE and maximum lengths become NC. Both sizes fit four units per column plus
    // four: 10 gives 44 and 4 gives 20.
    EXPECT_EQ(size0, "44");
    EXPECT_EQ(nc0, "8");
    EXPECT_EQ(size1, "20");
    EXPECT_EQ(cancelAction, "vok_cb_cancel");
    // Even an unchanged value is replaced by a new allocation, which the caller frees. The ASSERT
    // stops the test before free could be given the local array.
    ASSERT_NE(values[0], first) << "a new copy";
    EXPECT_STREQ(values[0], "Ana");
    EXPECT_STREQ(values[1], "Rua \xc1gua");
    free(values[0]);
    free(values[1]);
  }
}

TEST_F(PredefinedTest, GetTextCopiesBackOnlyOnOkWithinTheBuffer) {
  char text[8] = "antes";
  steps = {[] {
             VokElement* dialog = VokDialogOf(named("VokGetTextOkButton"));
             VokElement* edit = dialog->firstChild->firstChild;
             EXPECT_STREQ(VokGetAttribute(edit, "VALUE"), "antes");
             EXPECT_EQ(VokGetAttribute(dialog, "RESIZE"), nullptr);
             VokSetAttribute(edit, "VALUE", "depois de tudo");
           },
           [] { clickOn("VokGetTextCancelButton"); }};
  EXPECT_EQ(VokGetText("Texto", text, sizeof text), -1);
  // Cancel leaves the caller's buffer as it was, although the edit field had already been changed.
  EXPECT_STREQ(text, "antes");
  // Appending is enough here: the first two steps have run, so nextStep already stands at this
  // one.
  steps.push_back([] {
    VokElement* edit = VokDialogOf(named("VokGetTextOkButton"))->firstChild->firstChild;
    VokSetAttribute(edit, "VALUE", "depois de tudo");
  });
  steps.push_back([] { clickOn("VokGetTextOkButton"); });
  EXPECT_EQ(VokGetText("Texto", text, sizeof text), 1);
  // The buffer holds 8 bytes, so 7 characters of "depois de tudo" remain, the blank included,
  // followed by the terminator.
  EXPECT_STREQ(text, "depois ") << "cut to the buffer with its end";
}

TEST_F(PredefinedTest, GetFileSplitsThePathIntoFolderAndFilter) {
  EXPECT_EQ(VokGetFile(nullptr, 0), -3);
  // mkdtemp writes the final name over the X characters, so the pattern has to be a writable
  // array.
  char pattern[] = "/tmp/bivista-getfile-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  std::string root = pattern;
  // The file system holds names in UTF-8; the dialog speaks Latin-1.
  std::ofstream(root + "/grava\xc3\xa7\xc3\xa3o.avi") << "x";
  char path[256];
  snprintf(path, sizeof path, "%s/*.avi", root.c_str());
  // The name typed is taken in the folder of the path.
  bvTestAnswerFile("grava\xe7\xe3o.avi");
  // An existing file answers 0, and the path comes back in Latin-1 although the name on disk is
  // UTF-8.
  EXPECT_EQ(VokGetFile(path, sizeof path), 0);
  EXPECT_EQ(std::string(path), root + "/grava\xe7\xe3o.avi");

  snprintf(path, sizeof path, "%s/*.avi", root.c_str());
  bvTestAnswerFile("nova.avi");
  // A name that does not exist yet needs a second scripted answer, Yes; both are set before the
  // call because VokGetFile returns only when the dialog is finished.
  bvTestAnswerButton(IDYES);
  EXPECT_EQ(VokGetFile(path, sizeof path), 1) << "a new name is allowed";
  EXPECT_EQ(std::string(path), root + "/nova.avi");

  char small[12];
  snprintf(small, sizeof small, "%s", "/tmp/*.avi");
  // A full path as answer replaces the folder of the pattern, so the result is longer than the
  // 12-byte buffer and is cut to 11 characters.
  bvTestAnswerFile((root + "/grava\xe7\xe3o.avi").c_str());
  EXPECT_EQ(VokGetFile(small, sizeof small), 0);
  EXPECT_EQ(strlen(small), sizeof small - 1) << "cut to the buffer with its end";

  bvTestAnswerButton(IDCANCEL);
  snprintf(path, sizeof path, "%s", "sem-pasta");
  EXPECT_EQ(VokGetFile(path, sizeof path), -1);
  // Cancelling answers -1 and leaves the path untouched, here one without any folder.
  EXPECT_STREQ(path, "sem-pasta");
  std::error_code ec;
  std::filesystem::remove_all(root, ec);
}

// Called while a native box is running; it stores the box flag in the int that was registered
// along with it.
bool boxFlag(HWND, BvDialogKind, int, void* user) {
  *static_cast<int*>(user) = vokwinNativeBoxOpen();
  return false;
}

int showFromLoop(VokElement*) {
  VokShowMessage("Error!", "dentro do la\xe7o");
  // Ends the main loop after the box, so VokMainLoop returns after a single click.
  return VOK_CLOSE;
}

TEST_F(PredefinedTest, MessageBoxOwnerTitleTextAndFormat) {
  VokRegisterFunction("vok-idle", nullptr);
  // Starts as neither 0 nor 1, so the check below also proves that the hook was called.
  int flag = -1;
  bvTestSetDialogIdleHook(boxFlag, &flag);
  bvTestAnswerButton(IDOK);
  VokShowMessage("Error!", "fora do la\xe7o");
  bvTestSetDialogIdleHook(nullptr, nullptr);
  EXPECT_EQ(flag, 1) << "the keyboard hook stays out while the box runs";
  EXPECT_EQ(vokwinNativeBoxOpen(), 0);

  VokElement* b = VokCreateButton("b", "frombox");
  VokElement* main = keep(VokCreateDialog(b));
  VokSetName("app_dialog", main);
  VokSetGlobal("PARENTDIALOG", "app_dialog");
  VokRegisterFunction("frombox", vokFn(&showFromLoop));
  ASSERT_EQ(VokShow(main), 0);
  bvTestAnswerButton(IDOK);
  POINT p = at(b);
  bvTestMouseClick(p.x, p.y);
  EXPECT_EQ(VokMainLoop(), 0);

  // No dialog has this name, so the owner has to be found another way. The same click point is
  // used again once main is shown a second time.
  VokSetGlobal("PARENTDIALOG", "nobody");
  ASSERT_EQ(VokShow(main), 0);
  bvTestAnswerButton(IDOK);
  bvTestMouseClick(p.x, p.y);
  EXPECT_EQ(VokMainLoop(), 0);
  VokSetGlobal("PARENTDIALOG", nullptr);

  // 40000 characters plus the formatted 7 exceed the buffer, so only 32767 characters arrive.
  std::string longText(40000, 'x');
  bvTestAnswerButton(IDOK);
  VokShowMessageFormat("Longo", "%s%d", longText.c_str(), 7);
  bvTestAnswerButton(IDOK);
  VokShowMessageFormat("Erro", "Dispositivo %d: %s", 2, "ausente");

  // The boxes are recorded in the order shown: one outside the loop, two from the button's
  // callback, then the two formatted ones.
  auto shown = bvTestShownDialogs();
  ASSERT_EQ(shown.size(), 5u);
  EXPECT_EQ(shown[0].owner, nullptr) << "no owner outside the main loop";
  EXPECT_EQ(shown[0].title, "Error!");
  EXPECT_EQ(shown[0].text, "fora do la\xe7o");
  EXPECT_EQ(shown[1].owner, win(main)) << "the dialog PARENTDIALOG names";
  EXPECT_EQ(shown[1].text, "dentro do la\xe7o");
  EXPECT_EQ(shown[2].owner, win(main)) << "else the active window";
  EXPECT_EQ(shown[3].text.size(), 32767u) << "cut to the shared buffer";
  EXPECT_EQ(shown[4].text, "Dispositivo 2: ausente");
  for (const auto& s : shown)
    EXPECT_TRUE(s.answered);
}

} // namespace

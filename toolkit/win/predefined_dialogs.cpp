// The predefined modal dialogs built from elements: the list selection, the
// alarm with up to three buttons, the form of labelled texts, the text
// editor and the file selection. Each builds its dialog, pops it up at the
// screen's centre, reads the answer back and destroys the dialog.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "toolkit/win/predefined_common.h"

namespace {

// Builds each modal dialog from elements, pops it up and turns its answer into a return value or
// caller's buffers. The list, form and text editor share okCancelDialog, whose buttons write
// STATUS as 1 or -1; the alarm has its own buttons, which write _BUTTON_NUMBER instead. VokPopup
// comes back once the dialog has closed, and the elements still hold their values then. Answers
// must therefore be read between VokPopup and VokDestroy.
constexpr int kListLimit = 999;

// Copies text into a buffer of capacity bytes, cut to fit with its end.
void copyBounded(char* to, size_t capacity, const char* text) {
  // snprintf ends the result within capacity, so "hello" in a buffer of 4 becomes "hel"; a null
  // text gives an empty string.
  if (!to || capacity == 0) return;
  snprintf(to, capacity, "%s", text ? text : "");
}

// A vbox that could not be made passes through as a null dialog, so callers test only the final
// result and then destroy the content they built.
VokElement* dialogAround(VokElement* vbox) {
  if (!vbox) return nullptr;
  VokSetAttribute(vbox, "MARGIN", "10x10");
  VokSetAttribute(vbox, "GAP", "5");
  return VokCreateDialog(vbox);
}

// The dialog of a form with OK and Cancel: the content, a small fill and
// the row of the two buttons, named okName and cancelName.
VokElement* okCancelDialog(VokElement* content, const char* okName, const char* cancelAction,
                           const char* cancelName) {
  // The element names okName and cancelName are what the callers later hand to
  // vokDialogStandardAttributes, which looks the buttons up by name; they must match and exist
  // before that call.
  VokElement* ok = vokDialogButton(vokDialogOkText(), "vok_cb_ok", vokFn(&vokDialogOk), okName);
  VokElement* cancel =
      vokDialogButton(vokDialogCancelText(), cancelAction, vokFn(&vokDialogCancel), cancelName);
  return dialogAround(
      VokCreateVbox(content, vokDialogSmallFill(), vokDialogButtonRow(ok, cancel), nullptr));
}

} // namespace

// Kind 1 returns the chosen item counted from 0, or -1 on Cancel. Kind 2 with marks allows several
// choices, writes them back to marks and returns STATUS. A failure to build the dialog also
// returns -1.
int VokListDialog(int kind, const char* title, int count, const char** items, int initial,
                  int columns, int lines, int* marks) {
  if (count < 0 || !items) count = 0;
  if (count > kListLimit) count = kListLimit;
  VokElement* list = VokCreateList("vok_cb_lista");
  if (!list) return -1;
  char name[16];
  for (int i = 0; i < count; ++i) {
    snprintf(name, sizeof name, "%d", i + 1);
    VokSetAttribute(list, name, items[i]);
  }
  // The name after the last item is set to null to end the list; with the limit of 999 items that
  // name is "1000", well within the buffer.
  snprintf(name, sizeof name, "%d", count + 1);
  VokSetAttribute(list, name, nullptr);

  VokElement* dialog =
      okCancelDialog(list, "VokListOkButton", "vok_cb_cancela", "VokListCancelButton");
  if (!dialog) {
    VokDestroy(list);
    return -1;
  }

  if (kind == 1) {
    // initial counts from 1 while _LIST_NUMBER counts from 0: with 5 items, an initial of 9
    // becomes 1 and is stored as 0. Storing it before the popup gives OK an answer even when the
    // user selects nothing new.
    if (initial < 1 || initial > count) initial = 1;
    // An empty list has nothing to choose: OK answers -1 as Cancel does.
    VokSetAttributeFormat(dialog, "_LIST_NUMBER", "%d", count == 0 ? -1 : initial - 1);
    VokSetAttributeFormat(list, "VALUE", "%d", initial);
    VokRegisterFunction("vok_cb_lista", vokFn(&vokListAction));
  } else if (kind == 2 && marks) {
    VokSetAttribute(list, "MULTIPLE", "YES");
    // One character per item, '+' for marked and '-' for unmarked: marks of 1, 0, 1 give "+-+".
    std::string value(static_cast<size_t>(count), '-');
    for (int i = 0; i < count; ++i)
      if (marks[i]) value[static_cast<size_t>(i)] = '+';
    VokSetAttributeCopy(list, "VALUE", value.c_str());
  }
  // For example, 20 columns and 10 lines give "100x94", while a single line takes the fixed height
  // 16.
  VokSetAttributeFormat(list, "SIZE", "%dx%d", columns * 5, lines == 1 ? 16 : lines * 9 + 4);
  vokDialogStandardAttributes(dialog, title, "VokListOkButton", "VokListCancelButton", 0);
  VokPopup(dialog, -1, -1);

  // marks is rewritten whichever button closed the dialog, so a caller that must ignore a
  // cancelled choice has to check the result.
  if (kind == 2 && marks) {
    // The list may answer fewer characters than items: the rest are unmarked.
    const char* value = VokGetAttribute(list, "VALUE");
    size_t n = value ? strlen(value) : 0;
    for (int i = 0; i < count; ++i)
      marks[i] = static_cast<size_t>(i) < n && value[i] == '+' ? 1 : 0;
  }
  int result = vokDialogStatus(dialog);
  // A double click closes the dialog through vokListAction without touching STATUS, so everything
  // but -1 counts as a choice and the number is taken from _LIST_NUMBER.
  if (kind == 1 && result != -1) result = VokGetAttributeInt(dialog, "_LIST_NUMBER");
  VokDestroy(dialog);
  return result;
}

// Returns 1 to 3 for the button pressed, or 0 when button1 is missing or the dialog cannot be
// built. button2 and button3 may be null and are then left out.
int VokAlarm(const char* title, const char* message, const char* button1, const char* button2,
             const char* button3) {
  if (!button1) return 0;
  std::string text = message ? message : "";
  VokElement* lines = VokCreateVbox(nullptr);
  if (!lines) return 0;
  VokSetAttribute(lines, "MARGIN", "0x0");
  VokSetAttribute(lines, "GAP", "0");
  VokSetAttribute(lines, "ALIGNMENT", "ACENTER");
  size_t start = 0;
  // Splits the message at line feeds into one centred row each. "a\n\nb" gives three rows, the
  // middle one empty, while the final empty piece of "a\n" or of an empty message gives none.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    bool last = end == std::string::npos;
    if (last) end = text.size();
    if (!last || end > start) {
      std::string line = text.substr(start, end - start);
      VokAppendChild(lines, VokCreateHbox(VokCreateFill(), VokCreateLabel(line.c_str()),
                                          VokCreateFill(), nullptr));
    }
    if (last) break;
    start = end + 1;
  }

  const char* texts[3] = {button1, button2, button3};
  static const char* const actions[3] = {"vok_cb_button1", "vok_cb_button2", "vok_cb_button3"};
  static const char* const numbers[3] = {"1", "2", "3"};
  static const char* const names[3] = {"VokAlarmButton1", "VokAlarmButton2", "VokAlarmButton3"};
  VokElement* row = VokCreateHbox(nullptr);
  VokElement* buttons[3] = {nullptr, nullptr, nullptr};
  // Ends up naming the last button made, which Escape presses; with a single button Return and
  // Escape press the same one.
  const char* lastName = names[0];
  for (int i = 0; i < 3 && row; ++i) {
    if (!texts[i]) continue;
    VokAppendChild(row, VokCreateFill());
    VokElement* b = VokCreateButton(texts[i], actions[i]);
    if (!b) continue;
    VokSetAttribute(b, "_BUTTON_NUMBER", numbers[i]);
    VokSetName(names[i], b);
    VokRegisterFunction(actions[i], vokFn(&vokAlarmButton));
    VokAppendChild(row, b);
    buttons[i] = b;
    lastName = names[i];
  }
  if (row) VokAppendChild(row, VokCreateFill());

  VokElement* dialog =
      dialogAround(VokCreateVbox(vokDialogSmallFill(), lines, vokDialogSmallFill(), row, nullptr));
  if (!dialog) {
    VokDestroy(lines);
    VokDestroy(row);
    return 0;
  }
  vokDialogStandardAttributes(dialog, title, "VokAlarmButton1", lastName, 0);

  // Equally wide buttons: the widest one's width for all.
  VokMap(dialog);
  // SIZE is read only after VokMap, since the buttons are given none here before it. Widths of 40,
  // 62 and 55 would set "62x" on all three.
  int widest = 0;
  for (VokElement* b : buttons)
    if (b && VokGetAttributeInt(b, "SIZE") > widest) widest = VokGetAttributeInt(b, "SIZE");
  if (widest > 0)
    for (VokElement* b : buttons)
      if (b) VokSetAttributeFormat(b, "SIZE", "%dx", widest);
  VokSetAttribute(dialog, "RASTERSIZE", nullptr);
  VokPopup(dialog, -1, -1);

  int result = VokGetAttributeInt(dialog, "_BUTTON_NUMBER");
  VokDestroy(dialog);
  return result;
}

// Returns STATUS, or -2 when the form cannot be built. widths, maxLengths, labels and values may
// each be null; a missing width counts as 10, giving a SIZE of 44.
int VokDataEntry(int count, int* maxLengths, int* widths, const char* title, const char** labels,
                 char** values) {
  if (count < 0) count = 0;
  std::vector<VokElement*> texts;
  // A failed allocation is turned into -2 here instead of leaving the function as an exception.
  try {
    texts.resize(static_cast<size_t>(count));
  } catch (...) {
    return -2;
  }
  VokElement* entries = VokCreateVbox(nullptr);
  if (!entries) return -2;
  for (int i = 0; i < count; ++i) {
    VokElement* t = VokCreateText("do_nothing");
    // Stored even when null, so that index i in texts stays paired with index i in values when the
    // answers are read.
    texts[static_cast<size_t>(i)] = t;
    if (!t) continue;
    VokSetAttributeCopy(t, "VALUE", values && values[i] ? values[i] : "");
    VokSetAttributeFormat(t, "SIZE", "%d", (widths ? widths[i] : 10) * 4 + 4);
    VokSetAttributeFormat(t, "NC", "%d", maxLengths ? maxLengths[i] : 0);
    VokElement* row = VokCreateHbox(VokCreateLabel(labels && labels[i] ? labels[i] : ""),
                                    VokCreateFill(), t, nullptr);
    if (row) {
      VokSetAttribute(row, "MARGIN", "0x0");
      VokSetAttribute(row, "ALIGNMENT", "ACENTER");
    }
    VokAppendChild(entries, row);
  }
  VokElement* dialog = okCancelDialog(VokCreateFrame(entries), "vokDataEntryOkButton",
                                      "vok_cb_cancel", "vokDataEntryCancelButton");
  if (!dialog) {
    VokDestroy(entries);
    return -2;
  }
  vokDialogStandardAttributes(dialog, title, "vokDataEntryOkButton", "vokDataEntryCancelButton", 0);
  VokPopup(dialog, -1, -1);
  // Every entry gets a new strdup copy after Cancel as well as OK. The caller must free these
  // copies, and the strings passed in are not freed here.
  for (int i = 0; i < count && values; ++i) {
    VokElement* t = texts[static_cast<size_t>(i)];
    // A text that answers nothing gives an empty copy, never a null one.
    const char* v = t ? VokGetAttribute(t, "VALUE") : nullptr;
    values[i] = strdup(v ? v : "");
  }
  int result = vokDialogStatus(dialog);
  VokDestroy(dialog);
  return result;
}

// path is both input and output: it arrives as a directory with a filter and leaves holding the
// dialog's VALUE. Returns -3 for a null path, -2 when no dialog can be made, else STATUS.
int VokGetFile(char* path, size_t capacity) {
  if (!path) return -3;
  std::string given(path, strnlen(path, capacity));
  // Either slash separates, and the last one stays with the directory: "C:\docs\*.txt" gives
  // "C:\docs\" and "*.txt".
  size_t cut = given.find_last_of("\\/");
  std::string directory, filter;
  if (cut == std::string::npos) {
    filter = "*.*";
  } else {
    directory = given.substr(0, cut + 1);
    filter = given.substr(cut + 1);
  }
  VokElement* dialog = VokCreateFileDialog();
  if (!dialog) return -2;
  VokSetAttributeCopy(dialog, "FILTER", filter.c_str());
  VokSetAttributeCopy(dialog, "DIRECTORY", directory.c_str());
  VokSetAttribute(dialog, "ALLOWNEW", "YES");
  VokSetAttribute(dialog, "NOCHANGEDIR", "YES");
  // Set by hand because this dialog does not go through vokDialogStandardAttributes.
  VokSetAttributeCopy(dialog, "PARENTDIALOG", VokGetGlobal("PARENTDIALOG"));
  VokPopup(dialog, -1, -1);
  const char* value = VokGetAttribute(dialog, "VALUE");
  if (value) copyBounded(path, capacity, value);
  int result = vokDialogStatus(dialog);
  VokDestroy(dialog);
  return result;
}

// Returns 1 on OK, and only then is text overwritten, cut to capacity. A dialog that cannot be
// built returns 0 and leaves text as it was.
int VokGetText(const char* title, char* text, size_t capacity) {
  VokElement* edit = VokCreateMultiline("do_nothing");
  if (!edit) return 0;
  VokSetAttribute(edit, "EXPAND", "YES");
  VokSetAttribute(edit, "SIZE", "200x80");
  // strnlen keeps the read within capacity even when the caller's text has no terminator.
  std::string initial = text ? std::string(text, strnlen(text, capacity)) : std::string();
  VokSetAttributeCopy(edit, "VALUE", initial.c_str());
  VokSetAttribute(edit, "FONT", "COURIER_NORMAL_12");
  VokElement* dialog =
      okCancelDialog(edit, "VokGetTextOkButton", "vok_cb_cancela", "VokGetTextCancelButton");
  if (!dialog) {
    VokDestroy(edit);
    return 0;
  }
  vokDialogStandardAttributes(dialog, title, "VokGetTextOkButton", "VokGetTextCancelButton", 1);
  VokPopup(dialog, -1, -1);
  int result = vokDialogStatus(dialog);
  if (result == 1) copyBounded(text, capacity, VokGetAttribute(edit, "VALUE"));
  VokDestroy(dialog);
  return result;
}

// The test API of the message boxes and common dialogs: answers given by
// script, an idle hook for driving a dialog by injected input, and the
// record of the dialogs that were shown. Tests use it; the product never
// does.
//
// A scripted answer is acted out on the dialog's own controls (a button
// pressed, a name typed and OK pressed ...), so the dialog still checks it:
// a file that must exist must exist, an overwrite is still asked about.
// Every dialog that runs takes the next answer when it is idle, nested
// boxes included (an overwrite prompt takes the answer after the file's).
//
// After bvTestReset a dialog never waits for input nobody will give: when
// it is idle with no answer left and no idle hook that acted, it is ended
// as by Escape (a message box without Cancel by its last button), and the
// record says it was not answered. So is a dialog whose answer does not fit
// it (a folder typed into a message box, a button it lacks).
//
// Answers wait in one queue for the whole process, taken first in first
// out; every call here is safe from any thread.
#pragma once

#include <string>
#include <vector>

#include "platform/comdlg.h"

// PropertyFrame: a capture device's settings (cameras.h).
enum class BvDialogKind {
  MessageBox = 1,
  OpenFile,
  SaveFile,
  Folder,
  Font,
  Compressor,
  PropertyFrame
};

// The next dialog presses the button with that id (message boxes), or OK
// or Cancel (IDOK, IDCANCEL) of any dialog.
void bvTestAnswerButton(int id);
// File dialogs: selects the filter (1-based, 0 keeps it), types the text
// into the name field and presses OK. Several names of a multiple choice
// are typed each in double quotes: "\"a.txt\" \"b.txt\"".
void bvTestAnswerFile(const char* typed, int filterIndex = 0);
// Folder browser: types the path and presses OK.
void bvTestAnswerFolder(const char* path);
// Font chooser: face, size in points, bold, italic, underline, strike-out.
void bvTestAnswerFont(const char* face, int points, bool bold = false, bool italic = false,
                      bool underline = false, bool strikeOut = false);
// Compressor choice: the handler ('DIB ' for full frames), quality 0..100,
// key frame every n frames and data rate in KB/s (0: leave unchecked).
void bvTestAnswerCompressor(DWORD handler, int quality, int keyEvery = 0, int dataRate = 0);
// How many answers no dialog has taken yet.
std::size_t bvTestPendingAnswers();

// Called each time a dialog's loop finds its queue empty, with how many
// times it was idle before, right after the program's idle routine
// (bvModalIdle in user.h) ran there; returns true when it did something
// (injected input, sent a message) and the loop should go on. Null
// removes it.
typedef bool (*BvDialogIdleHook)(HWND dialog, BvDialogKind kind, int idleCount, void* user);
// Sets the hook (one for the process); user is passed to every call.
void bvTestSetDialogIdleHook(BvDialogIdleHook hook, void* user);

struct BvShownDialog {
  BvDialogKind kind;
  HWND hwnd;          // gone once the dialog has ended
  HWND owner;         // null when it had none
  bool ownerDisabled; // the owner was disabled while it ran
  std::string title;
  std::string text; // a message box's text
  int result;       // the button that ended it (IDOK, IDCANCEL, IDYES ...)
  bool answered;    // false when it ended because nothing answered it
};
// Every dialog shown since the reset, in the order they opened (a copy, the
// caller's).
std::vector<BvShownDialog> bvTestShownDialogs();

// Forgets answers, the hook and the record, and from then on ends a dialog
// nothing answers as described above (bvTestReset calls it).
void bvComdlgTestReset();

// The frame every message box and common dialog is built on: a captioned
// popup window with the layer's controls as children, run modally over its
// owner (the owner is disabled while it runs and active again after), with
// the dialog manager's keyboard navigation and the scripted answers of the
// test API. Each dialog supplies its behaviour through a FrameOps table.
#pragma once

#include <string>

#include "platform/comdlg.h"
#include "platform/standard_controls.h"
#include "platform/testing_dialogs.h"

namespace bvdlg {

// A scripted answer (see testing_dialogs.h).
struct Answer {
  enum Kind { Button, File, Folder, Font, Compressor } kind = Button;
  int button = 0;
  std::string text;
  int filter = 0;
  int points = 0;
  bool bold = false, italic = false, underline = false, strikeOut = false;
  DWORD handler = 0;
  int quality = 0, keyEvery = 0, dataRate = 0;
};

struct Frame;

struct FrameOps {
  // Messages of the dialog window; set *handled to answer in place of the
  // frame. May be null.
  LRESULT (*message)(Frame* f, UINT msg, WPARAM wp, LPARAM lp, bool* handled);
  // Acts out a scripted answer on the dialog's controls (other than a
  // button); false when it does not fit this dialog. May be null.
  bool (*script)(Frame* f, const Answer& a);
  // A key before the dialog manager sees it; true when used. May be null.
  bool (*key)(Frame* f, const MSG& m);
  // After the dialog is placed, before it shows; and once it shows. May be
  // null.
  void (*init)(Frame* f);
  void (*shown)(Frame* f);
};

struct Frame {
  BvDialogKind kind = BvDialogKind::MessageBox;
  const FrameOps* ops = nullptr;
  void* self = nullptr; // the dialog's own state
  HWND hwnd = nullptr;
  HWND owner = nullptr; // top-level owner, or null
  std::string title;
  std::string text;          // recorded for tests (a message box's text)
  int defId = IDOK;          // the default push button
  int cancelId = IDCANCEL;   // what Escape and the close box end with; 0: they do nothing
  int fallbackId = IDCANCEL; // what an unanswered dialog ends with under test
  HWND firstFocus = nullptr;
  HWND savedFocus = nullptr; // the control that had the focus when the dialog was last deactivated
  bool done = false;
  int result = 0;
};

// Creates the (hidden) dialog window with a client area of cw x ch; false
// when it cannot be made. `owner` may be any window of the owner's tree.
bool create(Frame* f, HWND owner, const char* title, int cw, int ch, DWORD extraStyle = 0);
// A child control with the dialog's font; null when it cannot be made.
HWND control(Frame* f, const char* cls, const char* text, DWORD style, int x, int y, int w, int h,
             int id, DWORD exStyle = 0);
// Centres the dialog over its owner (or the screen), shows it, runs its loop
// until end() and destroys it; returns the result.
int run(Frame* f);
void end(Frame* f, int result);
// Presses a button as a click would: WM_COMMAND BN_CLICKED to the dialog.
void press(Frame* f, int id);
// Size of a text in the dialog font (the widest line, every line's height).
SIZE textSize(const char* text);
// The width a message box needs so that a manager's caption shows its
// whole title beside the caption's icon and buttons.
int messageBoxTitleRoom(const char* title);
// Height of one line of the dialog font.
int lineHeight();
// The text with every line wider than maxWidth broken at its blanks (a word
// wider than that at a character) so that no line is wider.
std::string wrapText(const std::string& text, int maxWidth);

// The script and record (script.cpp).
bool takeAnswer(Answer* out);
bool testMode();
std::size_t recordShown(const Frame& f, bool ownerDisabled);
void recordEnd(std::size_t index, int result, bool answered);
// True when the idle hook acted.
bool idleHook(HWND dialog, BvDialogKind kind, int count);

// Sizes used by every dialog's layout, in pixels.
constexpr int kMargin = 11;
constexpr int kGap = 7;
constexpr int kButtonW = 75;
constexpr int kButtonH = 23;
constexpr int kEditH = 21;

} // namespace bvdlg

// Scripted answers, the idle hook and the record of shown dialogs: the
// test API of the dialogs. Process-wide, guarded by one lock; the reset
// empties everything and turns on the test behaviour (never wait for input
// nobody gives).
#include <deque>
#include <mutex>

#include "platform/comdlg/frame.h"
#include "platform/testing_dialogs.h"

namespace {

// Queues answers that a test supplies, hands them out in the order they were pushed, and keeps a
// list of the dialogs shown. All of it sits in one object reached through script(), and the
// functions lock it while they read or change it. The bvTestAnswer functions each fill in one
// Answer and append it, and takeAnswer removes from the front. A dialog first calls recordShown,
// then passes the index it got to recordEnd to store how it ended.
struct Script {
  // Lock order: platform/LOCKS.md.
  std::mutex lock;
  std::deque<bvdlg::Answer> answers;
  BvDialogIdleHook hook = nullptr;
  void* user = nullptr;
  std::vector<BvShownDialog> shown;
  bool testMode = false;
};

Script& script() {
  static Script s;
  return s;
}

void push(const bvdlg::Answer& a) {
  Script& s = script();
  std::lock_guard<std::mutex> g(s.lock);
  s.answers.push_back(a);
}

} // namespace

void bvTestAnswerButton(int id) {
  bvdlg::Answer a;
  a.kind = bvdlg::Answer::Button;
  a.button = id;
  push(a);
}

void bvTestAnswerFile(const char* typed, int filterIndex) {
  bvdlg::Answer a;
  a.kind = bvdlg::Answer::File;
  a.text = typed ? typed : "";
  a.filter = filterIndex;
  push(a);
}

void bvTestAnswerFolder(const char* path) {
  bvdlg::Answer a;
  a.kind = bvdlg::Answer::Folder;
  a.text = path ? path : "";
  push(a);
}

void bvTestAnswerFont(const char* face, int points, bool bold, bool italic, bool underline,
                      bool strikeOut) {
  bvdlg::Answer a;
  a.kind = bvdlg::Answer::Font;
  a.text = face ? face : "";
  a.points = points;
  a.bold = bold;
  a.italic = italic;
  a.underline = underline;
  a.strikeOut = strikeOut;
  push(a);
}

void bvTestAnswerCompressor(DWORD handler, int quality, int keyEvery, int dataRate) {
  bvdlg::Answer a;
  a.kind = bvdlg::Answer::Compressor;
  a.handler = handler;
  a.quality = quality;
  a.keyEvery = keyEvery;
  a.dataRate = dataRate;
  push(a);
}

std::size_t bvTestPendingAnswers() {
  Script& s = script();
  std::lock_guard<std::mutex> g(s.lock);
  return s.answers.size();
}

void bvTestSetDialogIdleHook(BvDialogIdleHook hook, void* user) {
  Script& s = script();
  std::lock_guard<std::mutex> g(s.lock);
  s.hook = hook;
  // Clearing the hook also drops its pointer, so a later hook cannot meet the old one's data.
  s.user = hook ? user : nullptr;
}

std::vector<BvShownDialog> bvTestShownDialogs() {
  Script& s = script();
  std::lock_guard<std::mutex> g(s.lock);
  // The copy is made under the lock, so the caller's list stays as it was when later dialogs are
  // recorded.
  return s.shown;
}

void bvComdlgTestReset() {
  Script& s = script();
  std::lock_guard<std::mutex> g(s.lock);
  s.answers.clear();
  s.hook = nullptr;
  s.user = nullptr;
  s.shown.clear();
  s.testMode = true;
}

namespace bvdlg {

// With an empty queue this returns false and leaves *out untouched.
bool takeAnswer(Answer* out) {
  Script& s = script();
  std::lock_guard<std::mutex> g(s.lock);
  if (s.answers.empty()) return false;
  *out = s.answers.front();
  s.answers.pop_front();
  return true;
}

bool testMode() {
  Script& s = script();
  std::lock_guard<std::mutex> g(s.lock);
  return s.testMode;
}

std::size_t recordShown(const Frame& f, bool ownerDisabled) {
  Script& s = script();
  std::lock_guard<std::mutex> g(s.lock);
  // The 0 and false are placeholders until recordEnd writes the result and the answered flag.
  s.shown.push_back(
      BvShownDialog{f.kind, f.hwnd, f.owner, ownerDisabled, f.title, f.text, 0, false});
  return s.shown.size() - 1;
}

void recordEnd(std::size_t index, int result, bool answered) {
  Script& s = script();
  std::lock_guard<std::mutex> g(s.lock);
  // A reset while the dialog ran has dropped its entry.
  if (index >= s.shown.size()) return;
  s.shown[index].result = result;
  s.shown[index].answered = answered;
}

// The hook and its pointer are copied under the lock but called after its release. std::mutex is
// not recursive, so a hook that calls bvTestAnswerButton would otherwise deadlock. Without a hook
// the answer is false.
bool idleHook(HWND dialog, BvDialogKind kind, int count) {
  BvDialogIdleHook hook;
  void* user;
  {
    Script& s = script();
    std::lock_guard<std::mutex> g(s.lock);
    hook = s.hook;
    user = s.user;
  }
  return hook && hook(dialog, kind, count, user);
}

} // namespace bvdlg

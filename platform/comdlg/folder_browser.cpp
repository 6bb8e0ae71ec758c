// The folder browser: the caller's instructions, the folder shown, a list
// of its subfolders ("[..]" to go up) and the folder's path in an edit
// field. A click selects a subfolder, a double click enters it; OK returns
// the folder of the field, which must exist. The caller's callback hears
// BFFM_INITIALIZED and BFFM_SELCHANGED and may send BFFM_SETSELECTION.
// An item list holds a folder's path: a 2-byte size, the path and its
// end, then a zero size.
#include <cstring>

#include "platform/comdlg/errors.h"
#include "platform/comdlg/file_system.h"
#include "platform/comdlg/frame.h"
#include "platform/standard_controls.h"

namespace bvdlg {
namespace {

constexpr int kWidth = 340;
constexpr int kHeight = 330;
constexpr int kPathId = 0x3744;
constexpr int kFolderLabelId = 0x3742;
constexpr int kTitleId = 0x3743;
// Longest path an item list holds (its size is two bytes).
constexpr std::size_t kLongestPath = 0xFFF0;

// Lives on the stack of SHBrowseForFolderA for as long as the dialog runs. frame.self points back
// to it, which is how the frame's callbacks reach this state through browserOf.
struct Browser {
  Frame frame;
  BROWSEINFOA* bi = nullptr;
  std::string folder;
  std::vector<std::string> entries; // the list's rows: ".." and subfolders
  HWND list = nullptr, path = nullptr, label = nullptr;
  std::string chosen;
  bool initialised = false;
};

Browser* browserOf(Frame* f) {
  return static_cast<Browser*>(f->self);
}

// The first word counts itself, the path and its NUL, but not the zero size after them. For "/a"
// the block is 7 bytes, cb is 5 and the closing zero is at offsets 5 and 6. The result is null
// when the path is too long or memory runs out; otherwise the receiver owns it and frees it with
// CoTaskMemFree.
LPITEMIDLIST makeIdList(const std::string& path) {
  if (path.size() > kLongestPath) return nullptr;
  std::size_t bytes = 2 + path.size() + 1 + 2;
  auto* p = static_cast<unsigned char*>(CoTaskMemAlloc(bytes));
  if (!p) return nullptr;
  WORD cb = static_cast<WORD>(2 + path.size() + 1);
  std::memcpy(p, &cb, 2);
  std::memcpy(p + 2, path.c_str(), path.size() + 1);
  std::memset(p + cb, 0, 2);
  return reinterpret_cast<LPITEMIDLIST>(p);
}

// Silent until browserShown sets initialised. The first folder is filled in before the dialog
// runs, and the caller must not hear BFFM_SELCHANGED ahead of BFFM_INITIALIZED.
void callBack(Browser* b, UINT msg, LPARAM lp) {
  if (b->bi->lpfn && b->initialised) b->bi->lpfn(b->frame.hwnd, msg, lp, b->bi->lParam);
}

// The item list is freed as soon as the callback returns, so the callback must copy what it wants
// to keep. It gets a null list when makeIdList fails.
void selectionChanged(Browser* b, const std::string& path) {
  SetWindowTextA(b->path, path.c_str());
  LPITEMIDLIST id = makeIdList(path);
  callBack(b, BFFM_SELCHANGED, reinterpret_cast<LPARAM>(id));
  CoTaskMemFree(id);
}

bool showFolder(Browser* b, const std::string& folder) {
  FolderListing listing;
  // A folder that cannot be read leaves the old folder, rows and field as they were, because
  // nothing is changed before this test.
  if (!listFolder(folder, &listing)) return false;
  b->folder = folder;
  b->entries.clear();
  if (folder != "/") b->entries.push_back("..");
  for (const std::string& n : listing.folders)
    b->entries.push_back(n);
  SendMessageA(b->list, LB_RESETCONTENT, 0, 0);
  // Rows are added in the order of entries, and the list box is created without LBS_SORT. Row
  // numbers therefore index entries directly; selected and browserMessage depend on that.
  for (const std::string& e : b->entries) {
    std::string shown = "[";
    shown += shownNameOf(e);
    shown += ']';
    SendMessageA(b->list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(shown.c_str()));
  }
  // The label takes the shown name, but the field set by selectionChanged keeps the layer's name.
  // The '?' of a shown name could not be turned back into the folder when OK reads the field.
  SetWindowTextA(b->label, shownNameOf(folder).c_str());
  selectionChanged(b, folder);
  return true;
}

// With no row selected the list box answers LB_ERR, which is negative and becomes -1. The upper
// bound keeps the result usable as an index into entries.
int selected(Browser* b) {
  LRESULT i = SendMessageA(b->list, LB_GETCURSEL, 0, 0);
  return i >= 0 && i < static_cast<LRESULT>(b->entries.size()) ? static_cast<int>(i) : -1;
}

std::string fieldText(HWND edit) {
  int n = GetWindowTextLengthA(edit);
  // One byte more than the length makes room for the NUL that GetWindowTextA writes; the string is
  // cut back to the text afterwards.
  std::string s(static_cast<std::size_t>(n > 0 ? n : 0) + 1, '\0');
  GetWindowTextA(edit, &s[0], n + 1);
  s.resize(std::strlen(s.c_str()));
  return s;
}

void accept(Browser* b) {
  std::string text = fieldText(b->path);
  // An empty field means the folder shown. Other text may be relative: "sub" typed while "/a" is
  // shown gives "/a/sub".
  std::string p = text.empty() ? b->folder : resolvePath(b->folder, text);
  if (!isFolder(p)) {
    MessageBoxA(b->frame.hwnd, (text + "\nThe folder does not exist.").c_str(),
                b->frame.title.c_str(), MB_OK | MB_ICONEXCLAMATION);
    SetFocus(b->path);
    return;
  }
  b->chosen = p;
  end(&b->frame, IDOK);
}

LRESULT browserMessage(Frame* f, UINT msg, WPARAM wp, LPARAM lp, bool* handled) {
  Browser* b = browserOf(f);
  if (msg == BFFM_SETSELECTIONA) {
    // Only paths are known here (wParam TRUE); an item list names one too.
    *handled = true;
    const char* p = nullptr;
    if (wp && lp) p = reinterpret_cast<const char*>(lp);
    // An item list begins with its 2-byte size, so the path starts after it. With wParam TRUE,
    // lParam is the path itself. A null lParam gives FALSE.
    if (!wp && lp) p = reinterpret_cast<const char*>(lp) + 2;
    if (!p) return FALSE;
    return showFolder(b, resolvePath(b->folder, p)) ? TRUE : FALSE;
  }
  if (msg == BFFM_ENABLEOK) {
    *handled = true;
    EnableWindow(GetDlgItem(f->hwnd, IDOK), lp != 0);
    return 0;
  }
  if (msg != WM_COMMAND) return 0;
  HWND from = reinterpret_cast<HWND>(lp);
  if (from && from == b->list) {
    int i = selected(b);
    // A click changes the field and tells the callback but leaves b->folder alone, so the rows
    // still resolve against the folder that is listed.
    if (i >= 0 && HIWORD(wp) == LBN_SELCHANGE)
      selectionChanged(b, resolvePath(b->folder, b->entries[i]));
    // The ".." row needs no case of its own: in "/a/b" resolvePath turns it into "/a".
    if (i >= 0 && HIWORD(wp) == LBN_DBLCLK) showFolder(b, resolvePath(b->folder, b->entries[i]));
    *handled = true;
  } else if (LOWORD(wp) == IDOK) {
    accept(b);
    *handled = true;
  }
  return 0;
}

// The answer goes into the field and OK is pressed, rather than setting chosen here, which leaves
// the test of the folder to accept. Answers for other kinds of dialog are refused.
bool browserScript(Frame* f, const Answer& a) {
  if (a.kind != Answer::Folder) return false;
  SetWindowTextA(browserOf(f)->path, a.text.c_str());
  press(f, IDOK);
  return true;
}

void browserShown(Frame* f) {
  Browser* b = browserOf(f);
  // Must come before the call below, since callBack drops messages while the flag is false.
  b->initialised = true;
  callBack(b, BFFM_INITIALIZED, 0);
}

const FrameOps kBrowserOps = {browserMessage, browserScript, nullptr, nullptr, browserShown};

} // namespace
} // namespace bvdlg

using namespace bvdlg;

// Returns null for a null argument, a window that cannot be made or a dialog not ended by OK.
// Otherwise the caller owns the item list and frees it with CoTaskMemFree.
PIDLIST_ABSOLUTE SHBrowseForFolderA(LPBROWSEINFOA bi) {
  if (!bi) return nullptr;
  Browser b;
  b.bi = bi;
  Frame* f = &b.frame;
  f->kind = BvDialogKind::Folder;
  f->ops = &kBrowserOps;
  f->self = &b;
  if (!create(f, bi->hwndOwner, "Browse For Folder", kWidth, kHeight)) return nullptr;
  int w = kWidth - 2 * kMargin;
  control(f, "STATIC", bi->lpszTitle ? bi->lpszTitle : "", SS_LEFT | SS_NOPREFIX, kMargin, kMargin,
          w, 32, kTitleId);
  b.label =
      control(f, "STATIC", "", SS_LEFT | SS_NOPREFIX, kMargin, kMargin + 36, w, 16, kFolderLabelId);
  b.list = control(f, "LISTBOX", "",
                   WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, kMargin,
                   kMargin + 56, w, 180, lst1);
  int row = kMargin + 56 + 180 + kGap;
  control(f, "STATIC", "&Folder:", SS_LEFT, kMargin, row + 3, 50, 16, 0x3745);
  b.path = control(f, "EDIT", "", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, kMargin + 54, row,
                   w - 54, kEditH, kPathId);
  int by = kHeight - kMargin - kButtonH;
  control(f, "BUTTON", "OK", WS_TABSTOP | BS_DEFPUSHBUTTON, kWidth - kMargin - 2 * kButtonW - 6, by,
          kButtonW, kButtonH, IDOK);
  control(f, "BUTTON", "Cancel", WS_TABSTOP | BS_PUSHBUTTON, kWidth - kMargin - kButtonW, by,
          kButtonW, kButtonH, IDCANCEL);
  // These three handles are used without further tests by showFolder and accept, so the dialog
  // does not start without them.
  if (!b.list || !b.path || !b.label) {
    DestroyWindow(f->hwnd);
    return nullptr;
  }
  std::string start = currentFolder();
  char root[MAX_PATH];
  // The caller's root replaces the current folder as the start if it decodes to a path that is a
  // folder. SHGetPathFromIDListA refuses paths of MAX_PATH or more, so the buffer is large enough.
  if (bi->pidlRoot && SHGetPathFromIDListA(bi->pidlRoot, root) && isFolder(root)) start = root;
  // The start may be unreadable even though it exists; the root is tried next so the list has
  // something to show.
  if (!showFolder(&b, start)) showFolder(&b, "/");
  f->firstFocus = b.list;
  if (run(f) != IDOK) return nullptr;
  if (bi->pszDisplayName) {
    // lastPart of "/" is empty, so the root is named by its own sign.
    std::string name = b.chosen == "/" ? "/" : lastPart(b.chosen);
    // pszDisplayName is taken to hold MAX_PATH bytes, the last kept for the NUL; a longer name is
    // cut.
    std::size_t n = std::min<std::size_t>(name.size(), MAX_PATH - 1);
    std::memcpy(bi->pszDisplayName, name.data(), n);
    bi->pszDisplayName[n] = '\0';
  }
  return makeIdList(b.chosen);
}

BOOL SHGetPathFromIDListA(LPCITEMIDLIST pidl, LPSTR path) {
  if (!pidl || !path) return FALSE;
  const auto* p = reinterpret_cast<const unsigned char*>(pidl);
  WORD cb;
  std::memcpy(&cb, p, 2);
  // A size that leaves no room for a path and its end is not ours.
  if (cb < 3) {
    path[0] = '\0';
    return FALSE;
  }
  const char* text = reinterpret_cast<const char*>(p + 2);
  // The search for the NUL stays within the bytes the size covers. With cb 5 it looks at 3 bytes;
  // "/a" gives n = 2 and passes, while n = 3 would mean the path has no end.
  std::size_t n = strnlen(text, cb - 2);
  if (n == static_cast<std::size_t>(cb - 2) || n >= MAX_PATH) {
    path[0] = '\0';
    return FALSE;
  }
  std::memcpy(path, text, n + 1);
  return TRUE;
}

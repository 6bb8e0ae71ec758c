// The open and save file dialog: the current folder, a list of its
// folders ("[name]", "[..]" to go up) and of the files the filter lets
// through, the name field, the type list, OK and Cancel. Double-clicking a
// folder enters it; typing a pattern filters by it; OK goes to acceptOk.
#include "platform/comdlg/file_dialog.h"

#include <algorithm>
#include <cstring>

#include "platform/comdlg/errors.h"
#include "platform/comdlg/file_system.h"
#include "platform/standard_controls.h"

namespace bvdlg {
namespace {

// Runs the modal open or save dialog on a FileDialog that lives on the stack of runFileDialog.
// That function checks the caller's structure, build makes the controls, showFolder fills them,
// and run waits until the dialog ends. showFolder rebuilds entries and the list box together, so a
// row number is also an index into entries. The name field can hold typed text or names chosen in
// the list; listedText, listedNames and listChangedLast tell the two apart. Changes of selection,
// type and folder are also reported to the caller's hook.
constexpr int kWidth = 440;
constexpr int kHeight = 300;
constexpr int kLabelW = 80;

FileDialog* dialogOf(Frame* f) {
  return static_cast<FileDialog*>(f->self);
}

// Takes the client size. The two field rows are measured up from the bottom edge and the list gets
// the height between, with floors of 40 so that a small window never yields a negative size. The
// hook's child is resized last to follow.
void layout(FileDialog* d, int cw, int ch) {
  HWND h = d->frame.hwnd;
  int fieldX = kMargin + kLabelW + 4;
  int fieldW = std::max(40, cw - fieldX - kMargin - kButtonW - kGap);
  int row1 = ch - kMargin - 2 * kEditH - kGap;
  int row2 = ch - kMargin - kEditH;
  MoveWindow(GetDlgItem(h, 0x0441), kMargin, kMargin + 2, kLabelW, 16, TRUE);
  MoveWindow(d->folderLabel, fieldX, kMargin + 2, std::max(40, cw - fieldX - kMargin), 16, TRUE);
  MoveWindow(d->list, kMargin, kMargin + 24, cw - 2 * kMargin,
             std::max(40, row1 - kGap - (kMargin + 24)), TRUE);
  MoveWindow(GetDlgItem(h, 0x0442), kMargin, row1 + 3, kLabelW, 16, TRUE);
  MoveWindow(d->name, fieldX, row1, fieldW, kEditH, TRUE);
  MoveWindow(GetDlgItem(h, IDOK), cw - kMargin - kButtonW, row1 - 1, kButtonW, kButtonH, TRUE);
  MoveWindow(GetDlgItem(h, 0x0443), kMargin, row2 + 3, kLabelW, 16, TRUE);
  // For a drop-down list the height includes the opened part, hence 200 instead of kEditH.
  MoveWindow(d->types, fieldX, row2, fieldW, 200, TRUE);
  MoveWindow(GetDlgItem(h, IDCANCEL), cw - kMargin - kButtonW, row2 - 1, kButtonW, kButtonH, TRUE);
  sizeHook(d);
}

// A typed pattern wins over the chosen type, and without either each file matches. The result is a
// reference into the dialog or to the static list, so it must not be held across a change to
// typedPatterns or filters.
const std::vector<std::string>& activePatterns(FileDialog* d) {
  static const std::vector<std::string> all{"*.*"};
  if (!d->typedPatterns.empty()) return d->typedPatterns;
  if (d->filterIndex >= 1 && d->filterIndex <= static_cast<int>(d->filters.size()))
    return d->filters[d->filterIndex - 1].patterns;
  return all;
}

// Names of the files selected in the list, in list order.
std::vector<std::string> selectedFiles(FileDialog* d) {
  std::vector<std::string> out;
  int n = static_cast<int>(d->entries.size());
  for (int i = 0; i < n; ++i) {
    // A multiple-selection list is asked row by row; a single-selection list has one current row
    // to compare with.
    bool on = d->multi ? SendMessageA(d->list, LB_GETSEL, i, 0) > 0
                       : SendMessageA(d->list, LB_GETCURSEL, 0, 0) == i;
    if (on && !d->entries[i].folder) out.push_back(d->entries[i].name);
  }
  return out;
}

int selectedIndex(FileDialog* d) {
  LRESULT i = SendMessageA(d->list, LB_GETCURSEL, 0, 0);
  return i >= 0 && i < static_cast<LRESULT>(d->entries.size()) ? static_cast<int>(i) : -1;
}

// Selecting only folders leaves the name field alone, but currentPath then still names the
// selected row.
void selectionChanged(FileDialog* d) {
  std::vector<std::string> files = selectedFiles(d);
  if (!files.empty()) {
    std::vector<std::string> shown;
    for (const std::string& f : files)
      shown.push_back(shownNameOf(f));
    d->listedText = joinTyped(shown);
    // The rows' own names are kept beside the text, because the shown form can have '?' in place
    // of characters and would not open the file.
    d->listedNames = files;
    SetWindowTextA(d->name, d->listedText.c_str());
  }
  // Set after SetWindowTextA, whose EN_CHANGE makes fileMessage clear the flag. It also comes
  // before the notification, so a hook that asks for the path gets the new selection.
  d->listChangedLast = true;
  notifyHook(d, CDN_SELCHANGE);
}

void typeChanged(FileDialog* d) {
  LRESULT i = SendMessageA(d->types, CB_GETCURSEL, 0, 0);
  if (i < 0 || i >= static_cast<LRESULT>(d->filters.size())) return;
  // Rows count from 0 and filters from 1: choosing row 2 gives filterIndex 3.
  d->filterIndex = static_cast<int>(i) + 1;
  // Otherwise the typed pattern would go on overriding the type just chosen. The caller's
  // nFilterIndex is updated at once, not only on OK, so the hook can read it during
  // CDN_TYPECHANGE.
  d->typedPatterns.clear();
  d->ofn->nFilterIndex = static_cast<DWORD>(d->filterIndex);
  showFolder(d, d->folder);
  notifyHook(d, CDN_TYPECHANGE);
}

void doubleClicked(FileDialog* d) {
  int i = selectedIndex(d);
  if (i < 0) return;
  if (d->entries[i].folder) {
    // The name field is cleared only if the folder could be read; on failure the view and the text
    // both stay.
    if (showFolder(d, resolvePath(d->folder, d->entries[i].name))) SetWindowTextA(d->name, "");
    return;
  }
  acceptOk(d);
}

// Returns the length the whole text needs with its terminator, even when the copy was cut or there
// is no buffer. "a.txt" with size 4 copies "a.t" and returns 6. The test for size 0 also keeps
// size - 1 from wrapping.
LRESULT copyOut(const std::string& text, WPARAM size, LPARAM buffer) {
  char* out = reinterpret_cast<char*>(buffer);
  if (out && size > 0) {
    std::size_t n = std::min<std::size_t>(text.size(), size - 1);
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
  }
  return static_cast<LRESULT>(text.size() + 1);
}

// Controls are recognised by window handle first, then OK by its id. Cancel is left unhandled for
// the frame. In the CDM_ messages, wp is the buffer's size and lp its address.
LRESULT fileMessage(Frame* f, UINT msg, WPARAM wp, LPARAM lp, bool* handled) {
  FileDialog* d = dialogOf(f);
  switch (msg) {
  case WM_COMMAND: {
    HWND from = reinterpret_cast<HWND>(lp);
    int code = HIWORD(wp);
    if (from && from == d->list) {
      if (code == LBN_SELCHANGE) selectionChanged(d);
      if (code == LBN_DBLCLK) doubleClicked(d);
      *handled = true;
    } else if (from && from == d->types) {
      if (code == CBN_SELCHANGE) typeChanged(d);
      *handled = true;
    } else if (from && from == d->name) {
      // Any edit of the field makes its text the current path again, in place of the selected row.
      if (code == EN_CHANGE) d->listChangedLast = false;
      *handled = true;
    } else if (LOWORD(wp) == IDOK) {
      acceptOk(d);
      *handled = true;
    }
    return 0;
  }
  case WM_SIZE:
    // The size message can arrive while the window is being created, before build has made the
    // list.
    if (d->list) layout(d, LOWORD(lp), HIWORD(lp));
    return 0;
  case WM_GETMINMAXINFO: {
    auto* mm = reinterpret_cast<MINMAXINFO*>(lp);
    // The least client area is 440 by 300. AdjustWindowRectEx moves the left and top edges
    // outwards, below zero, so the window size is the difference of the edges.
    RECT r{0, 0, kWidth, kHeight};
    AdjustWindowRectEx(&r, static_cast<DWORD>(GetWindowLongA(f->hwnd, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongA(f->hwnd, GWL_EXSTYLE)));
    mm->ptMinTrackSize = POINT{r.right - r.left, r.bottom - r.top};
    *handled = true;
    return 0;
  }
  case CDM_GETFILEPATH: *handled = true; return copyOut(currentPath(d), wp, lp);
  case CDM_GETFOLDERPATH: *handled = true; return copyOut(d->folder, wp, lp);
  case CDM_GETSPEC: *handled = true; return copyOut(typedText(d), wp, lp);
  default: return 0;
  }
}

// A filter number counts from 1, 0 leaves the type alone, and one past the list refuses the answer
// before anything changes.
bool fileScript(Frame* f, const Answer& a) {
  FileDialog* d = dialogOf(f);
  if (a.kind != Answer::File) return false;
  if (a.filter > 0) {
    if (a.filter > static_cast<int>(d->filters.size())) return false;
    SendMessageA(d->types, CB_SETCURSEL, a.filter - 1, 0);
    // Called directly because CB_SETCURSEL does not send CBN_SELCHANGE.
    typeChanged(d);
  }
  SetWindowTextA(d->name, a.text.c_str());
  d->listChangedLast = false;
  press(f, IDOK);
  return true;
}

void fileInit(Frame* f) {
  FileDialog* d = dialogOf(f);
  // Set before the message goes out, so code that runs inside the hook's WM_INITDIALOG already
  // sees it.
  d->initDone = true;
  sendInitDialog(d);
}

// Reports the first folder here, since showFolder sends no notification when the folder it is
// given is already the current one.
void fileShown(Frame* f) {
  FileDialog* d = dialogOf(f);
  notifyHook(d, CDN_INITDONE);
  notifyHook(d, CDN_FOLDERCHANGE);
}

const FrameOps kFileOps = {fileMessage, fileScript, nullptr, fileInit, fileShown};

// Tries the caller's initial folder, then the folder part of the initial name, then the working
// folder. Relative paths start from the working folder, and a path that is not a folder passes on
// to the next choice.
std::string initialFolder(const OPENFILENAMEA* ofn, const std::string& initialName) {
  std::string cwd = currentFolder();
  if (ofn->lpstrInitialDir && *ofn->lpstrInitialDir) {
    std::string p = resolvePath(cwd, ofn->lpstrInitialDir);
    if (isFolder(p)) return p;
  }
  std::string part = folderOf(initialName);
  if (!part.empty()) {
    std::string p = resolvePath(cwd, part);
    if (isFolder(p)) return p;
  }
  return cwd;
}

// Controls are made at 1 by 1 and get their real places from layout at the end. On failure the
// window may already exist; runFileDialog destroys it.
bool build(FileDialog* d) {
  OPENFILENAMEA* ofn = d->ofn;
  Frame* f = &d->frame;
  const char* title = ofn->lpstrTitle ? ofn->lpstrTitle : d->save ? "Save As" : "Open";
  DWORD extra = (ofn->Flags & OFN_ENABLESIZING) ? WS_THICKFRAME : 0;
  if (!create(f, ofn->hwndOwner, title, kWidth, kHeight, extra)) return false;
  control(f, "STATIC", "Look in:", SS_LEFT, 0, 0, 1, 1, 0x0441);
  d->folderLabel = control(f, "STATIC", "", SS_LEFT | SS_NOPREFIX, 0, 0, 1, 1, stc1);
  DWORD listStyle = WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT |
                    (d->multi ? LBS_EXTENDEDSEL : 0);
  d->list = control(f, "LISTBOX", "", listStyle, 0, 0, 1, 1, lst1);
  control(f, "STATIC", "File &name:", SS_LEFT, 0, 0, 1, 1, 0x0442);
  d->name = control(f, "EDIT", "", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0, 0, 1, 1, edt1);
  control(f, "STATIC", "Files of &type:", SS_LEFT, 0, 0, 1, 1, 0x0443);
  d->types =
      control(f, "COMBOBOX", "", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0, 0, 1, 1, cmb1);
  control(f, "BUTTON", d->save ? "&Save" : "&Open", WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 0, 1, 1,
          IDOK);
  control(f, "BUTTON", "Cancel", WS_TABSTOP | BS_PUSHBUTTON, 0, 0, 1, 1, IDCANCEL);
  if (!d->folderLabel || !d->list || !d->name || !d->types) return false;
  // The hook's child is made before layout, which also sizes it.
  if ((ofn->Flags & OFN_ENABLEHOOK) && !createHook(d)) return false;
  for (const Filter& flt : d->filters)
    SendMessageA(d->types, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(flt.text.c_str()));
  if (d->filterIndex > 0) SendMessageA(d->types, CB_SETCURSEL, d->filterIndex - 1, 0);
  RECT rc;
  GetClientRect(f->hwnd, &rc);
  layout(d, rc.right, rc.bottom);
  f->firstFocus = d->name;
  return true;
}

BOOL runFileDialog(OPENFILENAMEA* ofn, bool save) {
  setError(0);
  // The size is checked before other fields are read, because a structure of another size may not
  // hold them where this code expects.
  if (!ofn || ofn->lStructSize != sizeof(OPENFILENAMEA)) {
    setError(CDERR_STRUCTSIZE);
    return FALSE;
  }
  if (!ofn->lpstrFile) {
    setError(CDERR_INITIALIZATION);
    return FALSE;
  }
  if (ofn->nMaxFile < 1) {
    setError(FNERR_BUFFERTOOSMALL);
    return FALSE;
  }
  if ((ofn->Flags & OFN_ENABLEHOOK) && !ofn->lpfnHook) {
    setError(CDERR_NOHOOK);
    return FALSE;
  }
  // The layer carries no dialog resources to extend the dialog with.
  if (ofn->Flags & (OFN_ENABLETEMPLATE | OFN_ENABLETEMPLATEHANDLE)) {
    setError(CDERR_FINDRESFAILURE);
    return FALSE;
  }
  FileDialog d;
  d.ofn = ofn;
  d.save = save;
  d.multi = (ofn->Flags & OFN_ALLOWMULTISELECT) != 0;
  d.frame.kind = save ? BvDialogKind::SaveFile : BvDialogKind::OpenFile;
  d.frame.ops = &kFileOps;
  d.frame.self = &d;
  // The caller's filter list and initial name are read within bounds: the
  // name within nMaxFile, the list within 64 KiB.
  d.filters = parseFilters(ofn->lpstrFilter, 65536);
  int count = static_cast<int>(d.filters.size());
  // 0 without filters, else a number from 1 to count. With three filters, both 0 and 5 become 1.
  d.filterIndex = count == 0 ? 0
                  : (ofn->nFilterIndex >= 1 && ofn->nFilterIndex <= DWORD(count))
                      ? int(ofn->nFilterIndex)
                      : 1;
  // The caller's buffer need not be terminated: strnlen stops at nMaxFile.
  std::string initialName(ofn->lpstrFile, strnlen(ofn->lpstrFile, ofn->nMaxFile));
  d.folder = initialFolder(ofn, initialName);
  if (!build(&d)) {
    if (d.frame.hwnd) DestroyWindow(d.frame.hwnd);
    setError(CDERR_INITIALIZATION);
    return FALSE;
  }
  // A first folder that cannot be read falls back to the root.
  if (!showFolder(&d, d.folder)) showFolder(&d, "/");
  SetWindowTextA(d.name, lastPart(initialName).c_str());
  int result = run(&d.frame);
  // Cancel leaves d.error at 0 unless a failure was recorded, so the extended error tells a
  // cancelled dialog from a failed one.
  setError(result == IDOK ? 0 : d.error);
  return result == IDOK ? TRUE : FALSE;
}

} // namespace

bool showFolder(FileDialog* d, const std::string& folder) {
  FolderListing listing;
  if (!listFolder(folder, &listing)) return false;
  // Compared before the assignment. typeChanged and the first call pass d->folder itself, which
  // refilters the list without a CDN_FOLDERCHANGE.
  bool changed = folder != d->folder;
  d->folder = folder;
  d->entries.clear();
  // The old rows are gone, so text still in the name field must no longer stand for them.
  d->listedNames.clear();
  d->listedText.clear();
  // The root has no parent to go up to.
  if (folder != "/") d->entries.push_back({"..", true, ".."});
  for (const std::string& n : listing.folders)
    d->entries.push_back({n, true, shownNameOf(n)});
  // Filtered by what the user sees.
  const std::vector<std::string>& patterns = activePatterns(d);
  for (const std::string& n : listing.files) {
    std::string shown = shownNameOf(n);
    if (matchAny(patterns, shown)) d->entries.push_back({n, false, shown});
  }
  SendMessageA(d->list, LB_RESETCONTENT, 0, 0);
  // Added in the order of entries to a list without LBS_SORT; sorting the box would make each row
  // point at the wrong entry.
  for (const FileEntry& e : d->entries) {
    std::string shown = e.folder ? "[" + e.shown + "]" : e.shown;
    SendMessageA(d->list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(shown.c_str()));
  }
  SetWindowTextA(d->folderLabel, shownNameOf(folder).c_str());
  if (changed) notifyHook(d, CDN_FOLDERCHANGE);
  return true;
}

std::string typedText(FileDialog* d) {
  int n = GetWindowTextLengthA(d->name);
  std::string s(static_cast<std::size_t>(std::max(0, n)) + 1, '\0');
  GetWindowTextA(d->name, &s[0], n + 1);
  // Drops the terminator's place, and any tail if fewer characters were copied than the length
  // promised.
  s.resize(std::strlen(s.c_str()));
  return s;
}

// A row chosen last wins and may be a folder. Otherwise the first name in the field counts, even
// when it holds several.
std::string currentPath(FileDialog* d) {
  if (d->listChangedLast) {
    int i = selectedIndex(d);
    if (i >= 0) return resolvePath(d->folder, d->entries[i].name);
  }
  bool fromList = false;
  std::vector<std::string> names = fieldNames(d, &fromList);
  if (names.empty()) return "";
  return resolvePath(d->folder, names[0]);
}

// The test for empty listedNames matters after showFolder has cleared both: an empty field would
// equal the empty listedText and pass for a choice from the list.
std::vector<std::string> fieldNames(FileDialog* d, bool* fromList) {
  const std::string text = typedText(d);
  *fromList = !d->listedNames.empty() && text == d->listedText;
  return *fromList ? d->listedNames : splitTyped(text);
}

} // namespace bvdlg

BOOL GetOpenFileNameA(LPOPENFILENAMEA ofn) {
  return bvdlg::runFileDialog(ofn, false);
}

BOOL GetSaveFileNameA(LPOPENFILENAMEA ofn) {
  return bvdlg::runFileDialog(ofn, true);
}

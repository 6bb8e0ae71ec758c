// The "filedlg" class: the system's open, save and folder dialogs as an
// element. The caller sets the kind, title, filters, folder, name and
// options as attributes and pops the element up; the dialog runs the
// system's own modal loop (no idle function runs meanwhile) and leaves
// VALUE, STATUS, FILEEXIST and FILTERUSED behind.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "toolkit/vok_class.h"
#include "toolkit/win/driver.h"
#include "toolkit/win/filedlg_hooks.h"

namespace {

// Bytes in the name buffer given to the system, terminator included. With MULTIPLEFILES the folder
// and all chosen names have to share it.
constexpr DWORD kFileBuffer = 2000;

// Pairs with noOff to tell three states apart: when neither is true, the popup treats the
// attribute as unset and picks a default.
bool yesOn(VokElement* e, const char* name) {
  return VokGetAttributeBool(e, name) == 1;
}

bool noOff(VokElement* e, const char* name) {
  return VokGetAttributeBool(e, name) == 0;
}

// "text\0pattern\0...\0\0" from EXTFILTER ('|' separated) or FILTER.
std::string filterList(VokElement* e) {
  std::string list;
  const char* ext = VokGetAttribute(e, "EXTFILTER");
  if (ext) {
    list = ext;
    // "Text|*.txt" becomes "Text\0*.txt"; the two zeros appended below end the last pattern and
    // then the list.
    for (char& c : list)
      if (c == '|') c = '\0';
    list += '\0';
    list += '\0';
    return list;
  }
  const char* filter = VokGetAttribute(e, "FILTER");
  // An empty string tells the popup that there are no filters, so it passes a null list and filter
  // index 0.
  if (!filter) return list;
  const char* info = VokGetAttribute(e, "FILTERINFO");
  // Without FILTERINFO the pattern is its own label: a FILTER of "*.c" gives "*.c\0*.c\0\0".
  list = info ? info : filter;
  list += '\0';
  list += filter;
  list += '\0';
  list += '\0';
  return list;
}

// Tests by opening for reading, so a file that is locked against shared reading or denies access
// counts as missing. A folder does too, since opening one needs FILE_FLAG_BACKUP_SEMANTICS.
bool fileExists(const char* path) {
  HANDLE h = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  CloseHandle(h);
  return true;
}

// The result for a dialog that gave no file, whether the user cancelled, the system call failed or
// the name buffer could not be allocated. FILTERUSED keeps its earlier value.
void cancelled(VokElement* e) {
  VokSetAttribute(e, "VALUE", nullptr);
  VokSetAttribute(e, "FILEEXIST", nullptr);
  VokSetAttributeCopy(e, "STATUS", "-1");
}

// The browse dialog's callback; data is the lParam that folderDialog filled with the element.
// Placement and the initial folder wait for BFFM_INITIALIZED, when the window exists. The TRUE
// says that the selection is a path string and not an item list.
int CALLBACK folderHook(HWND window, UINT message, LPARAM, LPARAM data) {
  if (message != BFFM_INITIALIZED) return 0;
  auto* e = reinterpret_cast<VokElement*>(data);
  vokwinFileDialogPlace(window, e);
  const char* dir = VokGetAttribute(e, "DIRECTORY");
  if (dir) SendMessageA(window, BFFM_SETSELECTION, TRUE, reinterpret_cast<LPARAM>(dir));
  return 0;
}

void folderDialog(VokElement* e) {
  char display[MAX_PATH] = "";
  BROWSEINFOA bi{};
  bi.hwndOwner = GetActiveWindow();
  bi.pszDisplayName = display;
  bi.lpszTitle = VokGetAttribute(e, "TITLE");
  bi.ulFlags = BIF_NEWDIALOGSTYLE;
  bi.lpfn = folderHook;
  bi.lParam = reinterpret_cast<LPARAM>(e);
  PIDLIST_ABSOLUTE chosen = SHBrowseForFolderA(&bi);
  char path[MAX_PATH] = "";
  // The user can pick a shell folder that has no file system path; that ends like a cancel, with
  // STATUS -1.
  if (chosen && SHGetPathFromIDListA(chosen, path)) {
    VokSetAttributeCopy(e, "VALUE", path);
    VokSetAttributeCopy(e, "STATUS", "0");
  } else {
    VokSetAttribute(e, "VALUE", nullptr);
    VokSetAttributeCopy(e, "STATUS", "-1");
  }
  // The shell allocates the item list and the caller owns it, so it is freed even when no path
  // came out of it.
  if (chosen) CoTaskMemFree(chosen);
}

// Several names come as folder\0name\0...\0\0; they become
// folder|name|...| ending with '|'.
std::string joinedNames(const char* buffer, DWORD size) {
  // "C:\a\0x.txt\0y.txt\0\0" becomes "C:\a|x.txt|y.txt|". An empty name ends the scan, and size
  // bounds it if the final zeros are absent.
  std::string out;
  DWORD i = 0;
  while (i < size && buffer[i]) {
    size_t n = strnlen(buffer + i, size - i);
    out.append(buffer + i, n);
    out += '|';
    i += static_cast<DWORD>(n) + 1;
  }
  return out;
}

} // namespace

// Returns 0 on every path; callers read the outcome from the attributes. The position goes into
// _SH_X and _SH_Y because the dialog's window does not exist yet, and vokwinFileDialogPlace reads
// it back from there.
int vokwinFileDialogPopup(VokElement* e, int x, int y) {
  const char* type = VokGetAttribute(e, "DIALOGTYPE");
  bool save = type && strcmp(type, "SAVE") == 0;
  bool dir = type && strcmp(type, "DIR") == 0;
  VokSetAttributeFormat(e, "_SH_X", "%d", x);
  VokSetAttributeFormat(e, "_SH_Y", "%d", y);
  if (dir) {
    vokwinMessageBoxBegin();
    folderDialog(e);
    vokwinMessageBoxEnd();
    return 0;
  }

  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  VokElement* parent = nullptr;
  const char* parentName = VokGetAttribute(e, "PARENTDIALOG");
  if (parentName) parent = VokFindByName(parentName);
  // An unknown name or a parent without a window falls back to the active window as owner.
  HWND owner = parent ? vokwinWindowOf(parent) : nullptr;
  ofn.hwndOwner = owner ? owner : GetActiveWindow();
  ofn.hInstance = GetModuleHandleA(nullptr);
  // ofn points into this string's storage, so it has to stay alive and unchanged until the dialog
  // returns.
  std::string filters = filterList(e);
  ofn.lpstrFilter = filters.empty() ? nullptr : filters.data();
  int index = 0;
  if (!filters.empty()) {
    // Filter indices start at 1, so an unset FILTERUSED selects the first pair and smaller values
    // are raised to 1.
    index = VokGetAttribute(e, "FILTERUSED") ? VokGetAttributeInt(e, "FILTERUSED") : 1;
    if (index < 1) index = 1;
  }
  ofn.nFilterIndex = static_cast<DWORD>(index);
  // The name buffer starts with FILE, cut to fit.
  char* file = static_cast<char*>(calloc(kFileBuffer, 1));
  if (!file) {
    cancelled(e);
    return 0;
  }
  // The buffer is zeroed, so without FILE the dialog starts with an empty name.
  const char* initial = VokGetAttribute(e, "FILE");
  if (initial) snprintf(file, kFileBuffer, "%s", initial);
  ofn.lpstrFile = file;
  ofn.nMaxFile = kFileBuffer;
  ofn.lpstrInitialDir = VokGetAttribute(e, "DIRECTORY");
  ofn.lpstrTitle = VokGetAttribute(e, "TITLE");

  DWORD flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST;
  if (!yesOn(e, "NOOVERWRITEPROMPT")) flags |= OFN_OVERWRITEPROMPT;
  // An unset ALLOWNEW follows the dialog kind: opening demands an existing file, while saving
  // accepts a new name and sets the create prompt instead.
  bool allowYes = yesOn(e, "ALLOWNEW"), allowNo = noOff(e, "ALLOWNEW");
  bool allowUnset = !allowYes && !allowNo;
  if (allowNo || (allowUnset && !save)) flags |= OFN_FILEMUSTEXIST;
  if (allowYes || (allowUnset && save)) flags |= OFN_CREATEPROMPT;
  if (!noOff(e, "NOCHANGEDIR")) flags |= OFN_NOCHANGEDIR;
  bool multiple = yesOn(e, "MULTIPLEFILES");
  // The Explorer style separates several names with zeros, which the test for several names and
  // joinedNames rely on; the old style uses spaces.
  if (multiple) flags |= OFN_EXPLORER | OFN_ALLOWMULTISELECT;
  const char* fileCb = VokGetAttribute(e, "FILE_CB");
  LPOFNHOOKPROC hook = nullptr;
  // A registered FILE_CB takes precedence, and its hook places the dialog as well. Without one, a
  // -4 in x or y means no hook, so the system chooses the position.
  if (fileCb && VokFindFunction(fileCb))
    hook = vokwinFileDialogPreviewHook;
  else if (x != -4 && y != -4)
    hook = vokwinFileDialogPlaceHook;
  if (hook) {
    // The hooks expect Explorer-style notifications and a child hook window. A hooked dialog is
    // resizable only with OFN_ENABLESIZING.
    flags |= OFN_EXPLORER | OFN_ENABLEHOOK | OFN_ENABLESIZING;
    ofn.lpfnHook = hook;
    ofn.lCustData = reinterpret_cast<LPARAM>(e);
  }
  // SHOWPREVIEW asks for a preview area from a dialog template; the system
  // carries none, so the dialog is shown without one.
  ofn.Flags = flags;

  vokwinMessageBoxBegin();
  BOOL ok = save ? GetSaveFileNameA(&ofn) : GetOpenFileNameA(&ofn);
  vokwinMessageBoxEnd();

  if (ok) {
    size_t first = strnlen(file, kFileBuffer);
    // In "C:\a\0x.txt\0y.txt" the file offset is 5 and the byte before it is zero, so there are
    // several names. In "C:\a\x.txt" that byte is a backslash: one full path, even with
    // MULTIPLEFILES on.
    bool several = multiple && first + 1 < kFileBuffer && file[first + 1] != '\0' &&
                   ofn.nFileOffset > 0 && file[ofn.nFileOffset - 1] == '\0';
    // Several names start with their folder: the first file is what is tested.
    std::string tested = several ? std::string(file) + "/" + (file + first + 1) : std::string(file);
    if (fileExists(tested.c_str())) {
      VokSetAttributeCopy(e, "FILEEXIST", "YES");
      VokSetAttributeCopy(e, "STATUS", "0");
    } else {
      VokSetAttributeCopy(e, "FILEEXIST", "NO");
      VokSetAttributeCopy(e, "STATUS", "1");
    }
    if (several) {
      VokSetAttributeCopy(e, "VALUE", joinedNames(file, kFileBuffer).c_str());
    } else {
      VokSetAttributeCopy(e, "VALUE", file);
    }
    // The dialog wrote back the filter the user ended on; stored here, it is preselected at the
    // next popup.
    VokSetAttributeFormat(e, "FILTERUSED", "%d", static_cast<int>(ofn.nFilterIndex));
  } else {
    cancelled(e);
  }
  free(file);
  return 0;
}

// VokCreateFileDialog looks the class up by this name, so registration has to come before the
// first creation.
void vokwinFileDialogRegister(void) {
  VokClass* cls = vokClassNew("filedlg", nullptr);
  if (cls) vokClassSetMethod(cls, "POPUP", vokFn(&vokwinFileDialogPopup));
}

VokElement* VokCreateFileDialog(void) {
  return VokCreateByClass("filedlg");
}

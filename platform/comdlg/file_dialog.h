// The open and save file dialog, shared by its parts: the dialog itself
// (file_dialog.cpp), what OK checks and hands back (file_dialog_ok.cpp) and
// the Explorer-style hook (file_hook.cpp).
#pragma once

#include <string>
#include <vector>

#include "platform/comdlg/file_names.h"
#include "platform/comdlg/frame.h"

namespace bvdlg {

struct FileEntry {
  std::string name; // the layer's name, which opens it
  bool folder;
  std::string shown; // as the list shows it ('?' for what the code page lacks)
};

struct FileDialog {
  Frame frame;
  OPENFILENAMEA* ofn = nullptr;
  bool save = false;
  bool multi = false;
  std::vector<Filter> filters;
  int filterIndex = 0;                    // 1-based, 0 without filters
  std::vector<std::string> typedPatterns; // a pattern typed into the name field
  std::string folder;                     // the folder shown
  std::vector<FileEntry> entries;         // the list's items, in order
  HWND list = nullptr, name = nullptr, types = nullptr, folderLabel = nullptr;
  HWND hook = nullptr;          // the hook's child dialog
  DWORD error = 0;              // set when the dialog ends in failure
  bool listChangedLast = false; // the list, not typing, chose the current path
  // What choosing rows of the list wrote into the name field, and the
  // names of those rows: while the field still holds that text, OK takes
  // the rows' own names (a '?' shown there is no wildcard).
  std::string listedText;
  std::vector<std::string> listedNames;
  bool initDone = false; // the hook has had WM_INITDIALOG
};

// Shows `folder` (false when it cannot be read; nothing changes then).
bool showFolder(FileDialog* d, const std::string& folder);
// The text of the name field.
std::string typedText(FileDialog* d);
// The path the selection or the name field names now ("" when none).
std::string currentPath(FileDialog* d);
// The names the name field stands for: the chosen rows' own names while it
// holds what choosing them wrote, else the typed names.
std::vector<std::string> fieldNames(FileDialog* d, bool* fromList);
// OK pressed: checks the names and either ends the dialog or keeps it.
void acceptOk(FileDialog* d);

// The hook's child dialog: made when the caller asks for a hook; the
// notification sent, with the hook's DWLP_MSGRESULT answer.
bool createHook(FileDialog* d);
void sendInitDialog(FileDialog* d);
LONG_PTR notifyHook(FileDialog* d, UINT code);
// Keeps the hook's child over the whole client area.
void sizeHook(FileDialog* d);

} // namespace bvdlg

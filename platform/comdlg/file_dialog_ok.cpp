// OK in the file dialog: a folder named is entered, a pattern becomes the
// filter, and names are checked in the order the system checks them (path,
// must exist, create prompt, overwrite prompt, the hook's CDN_FILEOK)
// before the result is written into the caller's buffer, within nMaxFile.
#include <strings.h>

#include <algorithm>
#include <cstring>

#include "platform/comdlg/file_dialog.h"
#include "platform/comdlg/file_system.h"
#include "platform/standard_controls.h"

namespace bvdlg {
namespace {

int ask(FileDialog* d, const std::string& text, UINT type) {
  int r = MessageBoxA(d->frame.hwnd, text.c_str(), d->frame.title.c_str(), type);
  SetFocus(d->name);
  return r;
}

bool hasExtension(const std::string& name) {
  return extensionOffset(name) != name.size();
}

// Checks one full path; false when the dialog must stay.
bool checkOne(FileDialog* d, const std::string& path) {
  DWORD flags = d->ofn->Flags;
  std::string shown = shownNameOf(lastPart(path));
  if (!isFolder(folderOf(path))) {
    ask(d, shown + "\nPath does not exist.\nCheck the path and try again.",
        MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  bool exists = pathExists(path);
  if (!exists && (flags & OFN_FILEMUSTEXIST)) {
    ask(d, shown + "\nFile not found.\nCheck the file name and try again.",
        MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  if (!exists && (flags & OFN_CREATEPROMPT) &&
      ask(d, shown + "\nThis file does not exist.\nDo you want to create it?",
          MB_YESNO | MB_ICONQUESTION) != IDYES)
    return false;
  if (exists && d->save && (flags & OFN_OVERWRITEPROMPT) &&
      ask(d, shown + " already exists.\nDo you want to replace it?",
          MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
    return false;
  return true;
}

void copyTitle(OPENFILENAMEA* ofn, const std::string& name) {
  if (!ofn->lpstrFileTitle || ofn->nMaxFileTitle == 0) return;
  std::size_t n = std::min<std::size_t>(name.size(), ofn->nMaxFileTitle - 1);
  std::memcpy(ofn->lpstrFileTitle, name.data(), n);
  ofn->lpstrFileTitle[n] = '\0';
}

} // namespace

void acceptOk(FileDialog* d) {
  OPENFILENAMEA* ofn = d->ofn;
  bool fromList = false;
  std::vector<std::string> names = fieldNames(d, &fromList);
  if (names.empty()) {
    // Nothing typed: OK on a folder of the list enters it.
    LRESULT i = SendMessageA(d->list, LB_GETCURSEL, 0, 0);
    if (i >= 0 && i < static_cast<LRESULT>(d->entries.size()) && d->entries[i].folder)
      showFolder(d, resolvePath(d->folder, d->entries[i].name));
    return;
  }
  // A wildcard typed filters the list; a row's own name is no pattern.
  if (!fromList && names.size() == 1 && hasWildcard(names[0]) &&
      names[0].find('/') == std::string::npos) {
    d->typedPatterns = splitPatterns(names[0]);
    showFolder(d, d->folder);
    return;
  }
  if (names.size() == 1) {
    std::string full = resolvePath(d->folder, names[0]);
    if (isFolder(full)) {
      if (showFolder(d, full)) SetWindowTextA(d->name, "");
      return;
    }
  }
  if (names.size() > 1 && !d->multi) {
    ask(d, typedText(d) + "\nThe file name is not valid.", MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  std::vector<std::string> paths;
  for (std::string n : names) {
    if (names.size() > 1 && (n.find('/') != std::string::npos || (!fromList && hasWildcard(n)))) {
      ask(d, n + "\nThe file name is not valid.", MB_OK | MB_ICONEXCLAMATION);
      return;
    }
    if (ofn->lpstrDefExt && *ofn->lpstrDefExt && !hasExtension(lastPart(n))) {
      n += '.';
      n.append(ofn->lpstrDefExt, strnlen(ofn->lpstrDefExt, 32));
    }
    paths.push_back(resolvePath(d->folder, n));
  }
  for (const std::string& p : paths)
    if (!checkOne(d, p)) return;

  std::string folder = folderOf(paths[0]);
  std::vector<std::string> parts;
  for (const std::string& p : paths)
    parts.push_back(lastPart(p));
  std::string buf = resultBuffer(folder, parts);
  // A one-name result of a multiple choice ends with two NULs too.
  if (d->multi && parts.size() == 1) buf += '\0';
  bool fits = buf.size() <= ofn->nMaxFile;
  if (fits) std::memcpy(ofn->lpstrFile, buf.data(), buf.size());
  ofn->nFilterIndex = static_cast<DWORD>(d->filterIndex);
  if (notifyHook(d, CDN_FILEOK) != 0) return; // the hook refused
  if (!fits) {
    // The first two bytes tell the size needed.
    if (ofn->nMaxFile >= 2) {
      WORD need = static_cast<WORD>(std::min<std::size_t>(buf.size(), 0xFFFF));
      std::memcpy(ofn->lpstrFile, &need, sizeof need);
    }
    d->error = FNERR_BUFFERTOOSMALL;
    end(&d->frame, IDCANCEL);
    return;
  }
  if (parts.size() == 1) {
    const std::string& p = paths[0];
    ofn->nFileOffset = static_cast<WORD>(std::min<std::size_t>(p.rfind('/') + 1, 0xFFFF));
    ofn->nFileExtension = static_cast<WORD>(std::min<std::size_t>(extensionOffset(p), 0xFFFF));
    copyTitle(ofn, parts[0]);
    std::string ext = p.substr(extensionOffset(p));
    if (ofn->lpstrDefExt && *ofn->lpstrDefExt && strcasecmp(ext.c_str(), ofn->lpstrDefExt) != 0)
      ofn->Flags |= OFN_EXTENSIONDIFFERENT;
    else
      ofn->Flags &= ~static_cast<DWORD>(OFN_EXTENSIONDIFFERENT);
  } else {
    ofn->nFileOffset = static_cast<WORD>(std::min<std::size_t>(folder.size() + 1, 0xFFFF));
    ofn->nFileExtension = 0;
    copyTitle(ofn, "");
  }
  if (!(ofn->Flags & OFN_NOCHANGEDIR)) setCurrentFolder(folder);
  end(&d->frame, IDOK);
}

} // namespace bvdlg

// The file system as the dialogs list it, over POSIX: names in the code
// page here, in UTF-8 on disk, with the escape of file_system.h for what
// the code page lacks.
#include "platform/comdlg/file_system.h"

#include "platform/code_page.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace bvdlg {
namespace {

// Names that differ only in case, or in characters shown as '?', compare equal by shown text. The
// layer names then decide, which keeps the sorted order the same from one listing to the next.
bool lessShown(const std::string& a, const std::string& b) {
  const std::string sa = shownNameOf(a), sb = shownNameOf(b);
  int c = strcasecmp(sa.c_str(), sb.c_str());
  return c != 0 ? c < 0 : a < b;
}

} // namespace

std::string layerNameOf(const std::string& disk) {
  return bvLayerName(disk);
}

std::string diskNameOf(const std::string& layer) {
  return bvDiskName(layer);
}

std::string shownNameOf(const std::string& layer) {
  return bvShownName(layer);
}

bool listFolder(const std::string& path, FolderListing* out) {
  // The lists are emptied before the folder is opened, so a failed call leaves no rows of an
  // earlier listing.
  out->folders.clear();
  out->files.clear();
  const std::string disk = diskNameOf(path);
  DIR* d = opendir(disk.c_str());
  if (!d) return false;
  while (dirent* e = readdir(d)) {
    const std::string onDisk = e->d_name;
    if (onDisk.empty() || onDisk[0] == '.') continue;
    const std::string name = layerNameOf(onDisk);
    struct stat st;
    // The name as read from the disk is used here, not the converted one. stat follows links: a
    // link to a folder is listed as a folder, while an entry that stat cannot reach goes to the
    // files.
    if (stat((disk + "/" + onDisk).c_str(), &st) == 0 && S_ISDIR(st.st_mode))
      out->folders.push_back(name);
    else
      out->files.push_back(name);
  }
  closedir(d);
  std::sort(out->folders.begin(), out->folders.end(), lessShown);
  std::sort(out->files.begin(), out->files.end(), lessShown);
  return true;
}

bool pathExists(const std::string& path) {
  struct stat st;
  // A link whose target is missing counts as not existing, since stat looks at the target.
  return !path.empty() && stat(diskNameOf(path).c_str(), &st) == 0;
}

bool isFolder(const std::string& path) {
  struct stat st;
  return !path.empty() && stat(diskNameOf(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string currentFolder() {
  std::string buf(4096, '\0');
  // A current folder that cannot be read, or whose path does not fit the buffer, is reported as
  // the root.
  if (!getcwd(&buf[0], buf.size())) return "/";
  buf.resize(buf.find('\0'));
  return layerNameOf(buf);
}

bool setCurrentFolder(const std::string& path) {
  return !path.empty() && chdir(diskNameOf(path).c_str()) == 0;
}

std::string resolvePath(const std::string& folder, const std::string& name) {
  // An absolute name ignores the folder. "/a/b" with "../c" becomes "/a/b/../c", whose parts fold
  // to a, c and give "/a/c".
  std::string whole = !name.empty() && name[0] == '/' ? name : folder + "/" + name;
  std::vector<std::string> parts;
  std::size_t i = 0;
  while (i <= whole.size()) {
    std::size_t j = whole.find('/', i);
    if (j == std::string::npos) j = whole.size();
    std::string p = whole.substr(i, j - i);
    if (p == "..") {
      // ".." in the root stays in the root. The folding works on the text alone, so the parent of
      // a linked folder is the one written in the path, not that of the link's target.
      if (!parts.empty()) parts.pop_back();
    } else if (!p.empty() && p != ".") {
      parts.push_back(p);
    }
    i = j + 1;
  }
  std::string out;
  for (const std::string& p : parts)
    out += "/" + p;
  return out.empty() ? "/" : out;
}

std::string folderOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return "";
  // For "/name" the slash is at 0 and substr would give "", which stands for a bare name, so the
  // root is returned by itself.
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A path that ends in '/' gives "".
std::string lastPart(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace bvdlg

// The file system as the dialogs list it, over POSIX: names in the code
// page here, in UTF-8 on disk.
#include "platform/comdlg/file_system.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "platform/code_page.h"

namespace bvdlg {
namespace {

bool lessNoCase(const std::string& a, const std::string& b) {
  int c = strcasecmp(a.c_str(), b.c_str());
  return c != 0 ? c < 0 : a < b;
}

} // namespace

bool listFolder(const std::string& path, FolderListing* out) {
  out->folders.clear();
  out->files.clear();
  const std::string disk = bvDiskName(path);
  DIR* d = opendir(disk.c_str());
  if (!d) return false;
  while (dirent* e = readdir(d)) {
    const std::string onDisk = e->d_name;
    if (onDisk.empty() || onDisk[0] == '.') continue;
    // Listed in the code page; a character it lacks shows as '?' (the
    // name is there, but no name of ours opens it).
    std::string name;
    bvLatin1OfUtf8(onDisk, &name);
    struct stat st;
    if (stat((disk + "/" + onDisk).c_str(), &st) == 0 && S_ISDIR(st.st_mode))
      out->folders.push_back(name);
    else
      out->files.push_back(name);
  }
  closedir(d);
  std::sort(out->folders.begin(), out->folders.end(), lessNoCase);
  std::sort(out->files.begin(), out->files.end(), lessNoCase);
  return true;
}

bool pathExists(const std::string& path) {
  struct stat st;
  return !path.empty() && stat(bvDiskName(path).c_str(), &st) == 0;
}

bool isFolder(const std::string& path) {
  struct stat st;
  return !path.empty() && stat(bvDiskName(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string currentFolder() {
  std::string buf(4096, '\0');
  if (!getcwd(&buf[0], buf.size())) return "/";
  buf.resize(buf.find('\0'));
  std::string latin1;
  bvLatin1OfUtf8(buf, &latin1);
  return latin1;
}

bool setCurrentFolder(const std::string& path) {
  return !path.empty() && chdir(bvDiskName(path).c_str()) == 0;
}

std::string resolvePath(const std::string& folder, const std::string& name) {
  std::string whole = !name.empty() && name[0] == '/' ? name : folder + "/" + name;
  std::vector<std::string> parts;
  std::size_t i = 0;
  while (i <= whole.size()) {
    std::size_t j = whole.find('/', i);
    if (j == std::string::npos) j = whole.size();
    std::string p = whole.substr(i, j - i);
    if (p == "..") {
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
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string lastPart(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace bvdlg

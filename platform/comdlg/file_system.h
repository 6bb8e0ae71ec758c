// What the file dialogs see of the file system: folder listings, whether a
// path exists or is a folder, and the process's current folder. Paths are
// the layer's file names (Unix paths, '/' between parts).
#pragma once

#include <string>
#include <vector>

namespace bvdlg {

struct FolderListing {
  std::vector<std::string> folders; // without "." and ".."
  std::vector<std::string> files;
};

// The visible entries of a folder (names starting with '.' are hidden),
// each list sorted without regard to case; false when it cannot be read.
bool listFolder(const std::string& path, FolderListing* out);
bool pathExists(const std::string& path);
bool isFolder(const std::string& path);
std::string currentFolder();
bool setCurrentFolder(const std::string& path);

// `name` taken relative to `folder` unless it is absolute, with "." and
// ".." parts and repeated separators folded away; "/" for the root.
std::string resolvePath(const std::string& folder, const std::string& name);
// The folder part ("/" for a name in the root, "" for a bare name) and the
// last part of a path.
std::string folderOf(const std::string& path);
std::string lastPart(const std::string& path);

} // namespace bvdlg

// What the file dialogs see of the file system: folder listings, whether a
// path exists or is a folder, and the process's current folder. Paths are
// the layer's file names (Unix paths, '/' between parts).
//
// A name on the disk is UTF-8; the layer's names are Latin-1. A character
// the code page lacks (and a byte that is no UTF-8) is written in the
// layer's name as DEL (0x7F), its code point in hex and ';' ("x" and the
// byte's two hex digits for a stray byte), so every name on the disk has a
// layer name that stands for it and names it again. The dialogs show such
// a character as '?'.
#pragma once

#include <string>
#include <vector>

namespace bvdlg {

struct FolderListing {
  std::vector<std::string> folders; // layer names, without "." and ".."
  std::vector<std::string> files;
};

// The layer's name of a name on the disk, and back; the text shown for a
// layer's name ('?' for what the code page lacks).
std::string layerNameOf(const std::string& disk);
std::string diskNameOf(const std::string& layer);
std::string shownNameOf(const std::string& layer);

// The visible entries of a folder (names starting with '.' are hidden),
// each list sorted by the shown names without regard to case; false when
// it cannot be read.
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

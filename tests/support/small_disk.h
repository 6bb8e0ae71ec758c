// A small file system of its own for tests of what a full disk does: an
// ext4 image of a given size (no blocks kept back for root) in a file,
// mounted through a loop device in a mount namespace private to the test
// process and the programs it starts, so nothing of it outlives the test
// or is seen by the rest of the machine. ext4 refuses a write the moment
// its blocks run out (tmpfs lets a file run over by a margin). It needs the
// rights to make a mount namespace and a loop device (root), mkfs.ext4
// (package e2fsprogs) and mount (package mount); without them `mount` says
// why.
#pragma once

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace small_disk {

// Mounts a file system of `bytes` on the folder `path` (made when missing);
// its image lies beside the folder. An empty string when it is mounted,
// else why not.
inline std::string mount(const std::string& path, std::uint64_t bytes) {
  static bool own = false;
  if (!own) {
    if (unshare(CLONE_NEWNS) != 0)
      return std::string("no mount namespace of the test's own (unshare: ") + std::strerror(errno) +
             "; the test needs root)";
    // Mounts made here stay here.
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
      return std::string("the mounts cannot be made private: ") + std::strerror(errno);
    own = true;
  }
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  const std::string image = path + ".img";
  const std::string make = "truncate -s " + std::to_string(bytes) + " '" + image +
                           "' && mkfs.ext4 -q -F -m 0 '" + image + "' >/dev/null 2>&1";
  if (std::system(make.c_str()) != 0)
    return "no ext4 image could be made with mkfs.ext4 (package e2fsprogs) in " + image;
  const std::string attach = "mount -o loop '" + image + "' '" + path + "' 2>&1";
  if (std::system(attach.c_str()) != 0)
    return "the image cannot be mounted through a loop device (mount, package mount; root)";
  return "";
}

// Unmounts it (the loop device goes with it) and removes the image.
inline void unmount(const std::string& path) {
  ::umount2(path.c_str(), 0);
  std::error_code ec;
  std::filesystem::remove(path + ".img", ec);
}

} // namespace small_disk

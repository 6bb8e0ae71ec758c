// A small file system of its own for tests of what a full disk does: a
// tmpfs of a given size, mounted in a mount namespace private to the test
// process (and the programs it starts), so nothing of it outlives the test
// or is seen by the rest of the machine. It needs the rights to make a
// mount namespace (root, or CAP_SYS_ADMIN); without them `mount` says why.
#pragma once

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

namespace small_disk {

// Mounts a tmpfs of `bytes` on the folder `path` (made when missing). An
// empty string when it is mounted, else why not.
inline std::string mount(const std::string& path, std::uint64_t bytes) {
  static bool own = false;
  if (!own) {
    if (unshare(CLONE_NEWNS) != 0)
      return std::string("no mount namespace of the test's own (unshare: ") +
             std::strerror(errno) + "; the test needs root or CAP_SYS_ADMIN)";
    // Mounts made here stay here.
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
      return std::string("the mounts cannot be made private: ") + std::strerror(errno);
    own = true;
  }
  ::mkdir(path.c_str(), 0700);
  const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
  if (::mount("tmpfs", path.c_str(), "tmpfs", 0, options.c_str()) != 0)
    return "a tmpfs cannot be mounted on " + path + ": " + std::strerror(errno);
  return "";
}

inline void unmount(const std::string& path) {
  ::umount2(path.c_str(), MNT_DETACH);
}

} // namespace small_disk

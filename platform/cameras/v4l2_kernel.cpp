// The kernel calls under the V4L2 backend, replaceable by tests (no camera
// exists on a test machine). Interrupted calls are retried.
#include "platform/cameras/v4l2_kernel.h"
#include "platform/cameras/capture_internal.h"
#include "platform/cameras/settings_v4l2.h"

#include <cstdio>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

int realOpen(const char* path, int flags) {
  return ::open(path, flags);
}
int realClose(int fd) {
  return ::close(fd);
}
int realIoctl(int fd, unsigned long request, void* arg) {
  int r;
  do
    r = ::ioctl(fd, request, arg);
  while (r < 0 && errno == EINTR);
  return r;
}
void* realMmap(size_t length, int fd, long offset) {
  void* p = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fd, offset);
  return p == MAP_FAILED ? nullptr : p;
}
int realMunmap(void* addr, size_t length) {
  return ::munmap(addr, length);
}
int realWait(int fd, int timeoutMs) {
  pollfd p{fd, POLLIN, 0};
  int r;
  do
    r = ::poll(&p, 1, timeoutMs);
  while (r < 0 && errno == EINTR);
  if (r < 0 || (r > 0 && (p.revents & (POLLERR | POLLHUP | POLLNVAL)))) return -1;
  return r > 0 ? 1 : 0;
}

const BvV4l2Kernel kReal = {realOpen, realClose, realIoctl, realMmap, realMunmap, realWait};
std::atomic<const BvV4l2Kernel*> current{&kReal};

// The kernel's name of /dev/videoN and its node index, from sysfs (readable
// by everyone): index 0 is a camera's picture node, the others its
// metadata or second streams.
int realNodeName(const char* path, char* name, size_t size) {
  const char* base = std::strrchr(path, '/');
  const std::string dir = std::string("/sys/class/video4linux/") + (base ? base + 1 : path);
  std::ifstream index(dir + "/index");
  int i = -1;
  if (!(index >> i) || i != 0) return 0;
  std::ifstream in(dir + "/name");
  std::string line;
  if (!std::getline(in, line) || line.empty()) return 0;
  std::snprintf(name, size, "%s", line.c_str());
  return 1;
}
std::atomic<int (*)(const char*, char*, size_t)> nodeName{realNodeName};

} // namespace

const BvV4l2Kernel& bvV4l2Kernel() {
  return *current.load();
}

void bvV4l2SetKernel(const BvV4l2Kernel* kernel) {
  current.store(kernel ? kernel : &kReal);
}

void bvV4l2TestReset() {
  current.store(&kReal);
  nodeName.store(realNodeName);
}

void bvV4l2SetNodeName(int (*name)(const char* path, char* out, size_t size)) {
  nodeName.store(name ? name : realNodeName);
}

bool bvV4l2NodeName(const char* path, std::string* out) {
  char name[256] = {0};
  if (!nodeName.load()(path, name, sizeof name)) return false;
  *out = bvV4l2Latin1(name, std::strlen(name));
  return !out->empty();
}

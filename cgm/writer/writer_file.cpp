// The writer's file. A regular metafile is written under a name of its own
// beside the one asked for and renamed at close, so that a file the disk
// did not take whole never stands under the name as if it were finished.
#include "cgm/writer/writer_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bivista/reason.h"

namespace {

std::atomic<unsigned> partNumber{0};

char* copyText(const char* text) {
  const size_t n = std::strlen(text) + 1;
  char* copy = static_cast<char*>(std::malloc(n));
  if (copy) std::memcpy(copy, text, n);
  return copy;
}

// Opens a new file beside path; -1 with errno when none can be made.
int openBeside(const char* path, mode_t mode, char** partPath) {
  const size_t n = std::strlen(path) + 48;
  char* name = static_cast<char*>(std::malloc(n));
  if (!name) {
    errno = ENOMEM;
    return -1;
  }
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::snprintf(name, n, "%s.%ld%u.part", path, static_cast<long>(getpid()),
                  partNumber.fetch_add(1));
    const int fd = open(name, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0) {
      *partPath = name;
      return fd;
    }
    if (errno != EEXIST) break;
  }
  const int error = errno;
  std::free(name);
  errno = error;
  return -1;
}

} // namespace

void cgmWriterFail(CgmWriter* w, int error) {
  if (!w->failed) w->failError = error;
  w->failed = 1;
}

void cgmWriterSeek(CgmWriter* w, long position) {
  if (position < 0 || std::fseek(w->file, position, SEEK_SET) != 0) cgmWriterFail(w, errno);
}

long cgmWriterTell(CgmWriter* w) {
  const long here = std::ftell(w->file);
  if (here < 0) cgmWriterFail(w, errno);
  return here;
}

FILE* cgmWriterCreate(CgmWriter* w, const char* path, int encodingIndex) {
  const char* mode = encodingIndex == CGM_ENCODING_TEXT ? "w" : "w+b";
  // A symbolic link is written through, in place: renaming over it would
  // put a file where the link was.
  struct stat st;
  const bool exists = lstat(path, &st) == 0;
  w->path = copyText(path);
  if (!w->path) {
    bvFail(BV_REASON_CGM, -1, "the metafile cannot be created: out of memory");
    return nullptr;
  }
  if (!exists || S_ISREG(st.st_mode)) {
    // Beside the name, with the mode a new file (or the old one) has.
    const int fd = openBeside(path, exists ? (st.st_mode & 07777) : 0666, &w->partPath);
    if (fd >= 0) {
      if (exists) fchmod(fd, st.st_mode & 07777);
      FILE* f = fdopen(fd, mode);
      if (f) return f;
      const int error = errno;
      close(fd);
      unlink(w->partPath);
      std::free(w->partPath);
      w->partPath = nullptr;
      bvFailErrno(BV_REASON_CGM, -1, "the metafile cannot be created", error);
      return nullptr;
    }
    // A folder that takes no new file: the name itself, when it can be written.
  }
  FILE* f = std::fopen(path, mode);
  if (!f) bvFailErrno(BV_REASON_CGM, -1, "the metafile cannot be created", errno);
  return f;
}

int cgmWriterFinish(CgmWriter* w) {
  if (std::fflush(w->file) != 0 || std::ferror(w->file)) cgmWriterFail(w, errno);
  if (std::fclose(w->file) != 0) cgmWriterFail(w, errno);
  w->file = nullptr;
  if (!w->failed && w->partPath && std::rename(w->partPath, w->path) != 0) cgmWriterFail(w, errno);
  if (w->failed) {
    const int error = w->failError;
    if (w->partPath) {
      unlink(w->partPath);
    } else {
      // Written in place: a regular file is removed, or emptied when its
      // folder does not let it go; the file a link leads to is emptied.
      struct stat st;
      bool empty = false;
      if (lstat(w->path, &st) == 0) {
        if (S_ISREG(st.st_mode))
          empty = unlink(w->path) != 0;
        else if (S_ISLNK(st.st_mode))
          empty = stat(w->path, &st) == 0 && S_ISREG(st.st_mode);
      }
      if (empty)
        if (FILE* f = std::fopen(w->path, "w")) std::fclose(f);
    }
    bvFailErrno(BV_REASON_CGM, -1, "the metafile could not be written whole", error);
  }
  std::free(w->partPath);
  std::free(w->path);
  w->partPath = w->path = nullptr;
  return w->failed ? -1 : 0;
}

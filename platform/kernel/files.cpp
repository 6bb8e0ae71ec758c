// Files by handle over POSIX descriptors. Names are the layer's (Latin-1,
// forward slashes; Windows separators are not translated), given to the
// file system in its own UTF-8. Offsets are 64-bit; the
// 32-bit forms report what Windows reports when a value does not fit.
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/code_page.h"
#include "platform/handles.h"
#include "platform/kernel.h"
#include "platform/kernel/waitable.h"

namespace {

struct File {
  // The record owns this descriptor: CloseHandle closes it and then deletes the record.
  int fd = -1;
  // Both flags keep the access asked for at the open. They are needed because a request with
  // neither GENERIC_READ nor GENERIC_WRITE still opens the descriptor O_RDONLY, and ReadFile must
  // refuse it.
  bool canRead = false;
  bool canWrite = false;
};

// Call it with errno straight after the failing call, before another library call can change it.
DWORD fromErrno(int e) {
  switch (e) {
  case ENOENT: return ERROR_FILE_NOT_FOUND;
  case ENOTDIR: return ERROR_PATH_NOT_FOUND;
  case EACCES:
  case EPERM:
  case EISDIR:
  case EROFS: return ERROR_ACCESS_DENIED;
  case EEXIST: return ERROR_FILE_EXISTS;
  case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
  default: return ERROR_INVALID_PARAMETER;
  }
}

// On failure the last error is already set, so callers only return their own failure value.
File* fileOf(HANDLE h) {
  File* f = static_cast<File*>(bvHandleGet(h, BvHandleKind::File));
  if (!f) SetLastError(ERROR_INVALID_HANDLE);
  return f;
}

} // namespace

// Access and disposition become open() flags, and the descriptor is wrapped in a File behind a new
// handle. The share mode, security attributes, file flags and template are ignored.
HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD, LPSECURITY_ATTRIBUTES, DWORD disposition,
                   DWORD, HANDLE) {
  if (!name || !*name) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  bool rd = access & GENERIC_READ, wr = access & GENERIC_WRITE;
  int flags = rd && wr ? O_RDWR : wr ? O_WRONLY : O_RDONLY;
  switch (disposition) {
  // O_EXCL makes open() fail with EEXIST when the name is taken, which is reported as
  // ERROR_FILE_EXISTS.
  case CREATE_NEW: flags |= O_CREAT | O_EXCL; break;
  case CREATE_ALWAYS: flags |= O_CREAT | O_TRUNC; break;
  case OPEN_EXISTING: break;
  case OPEN_ALWAYS: flags |= O_CREAT; break;
  case TRUNCATE_EXISTING:
    // Refused before the open, so the file keeps its contents.
    if (!wr) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return INVALID_HANDLE_VALUE;
    }
    flags |= O_TRUNC;
    break;
  default: SetLastError(ERROR_INVALID_PARAMETER); return INVALID_HANDLE_VALUE;
  }
  const std::string disk = bvDiskName(name);
  // Must be asked before open(), which may create the file itself. The answer affects only the
  // last error reported on success.
  bool existed = ::access(disk.c_str(), F_OK) == 0;
  int fd = ::open(disk.c_str(), flags | O_CLOEXEC, 0644);
  if (fd < 0) {
    SetLastError(fromErrno(errno));
    return INVALID_HANDLE_VALUE;
  }
  struct stat st;
  // POSIX lets a directory be opened read-only, so it is caught here; opening one for writing
  // already fails with EISDIR and gives the same error.
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  auto* f = new File{fd, rd, wr};
  // Windows reports an existing file for these dispositions, with success.
  SetLastError((disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS) && existed
                   ? ERROR_ALREADY_EXISTS
                   : ERROR_SUCCESS);
  return bvHandleNew(BvHandleKind::File, f);
}

BOOL ReadFile(HANDLE file, LPVOID buf, DWORD toRead, DWORD* read, void*) {
  if (read) *read = 0;
  File* f = fileOf(file);
  if (!f) return FALSE;
  // A null buffer passes only with a zero count. Missing access is reported ahead of a bad buffer.
  if (!f->canRead || (!buf && toRead)) {
    SetLastError(f->canRead ? ERROR_INVALID_PARAMETER : ERROR_ACCESS_DENIED);
    return FALSE;
  }
  DWORD total = 0;
  while (total < toRead) {
    ssize_t n = ::read(f->fd, static_cast<char*>(buf) + total, toRead - total);
    if (n < 0 && errno == EINTR) continue;
    // Bytes that arrived before the error are still counted in *read, and the file position has
    // moved past them.
    if (n < 0) {
      SetLastError(fromErrno(errno));
      if (read) *read = total;
      return FALSE;
    }
    if (n == 0) break; // end of file: success with fewer bytes
    total += static_cast<DWORD>(n);
  }
  if (read) *read = total;
  return TRUE;
}

BOOL WriteFile(HANDLE file, LPCVOID buf, DWORD toWrite, DWORD* written, void*) {
  if (written) *written = 0;
  File* f = fileOf(file);
  if (!f) return FALSE;
  if (!f->canWrite || (!buf && toWrite)) {
    SetLastError(f->canWrite ? ERROR_INVALID_PARAMETER : ERROR_ACCESS_DENIED);
    return FALSE;
  }
  DWORD total = 0;
  while (total < toWrite) {
    ssize_t n = ::write(f->fd, static_cast<const char*>(buf) + total, toWrite - total);
    if (n < 0 && errno == EINTR) continue;
    // A write of zero bytes counts as a failure too; otherwise the loop could spin without
    // progress.
    if (n <= 0) {
      SetLastError(n < 0 ? fromErrno(errno) : ERROR_ACCESS_DENIED);
      if (written) *written = total;
      return FALSE;
    }
    total += static_cast<DWORD>(n);
  }
  if (written) *written = total;
  return TRUE;
}

// Works out the absolute target first and moves there only once it has passed the checks, so a
// refused seek leaves the position where it was.
DWORD SetFilePointer(HANDLE file, LONG distance, LONG* distanceHigh, DWORD method) {
  File* f = fileOf(file);
  if (!f) return INVALID_SET_FILE_POINTER;
  int whence = method == FILE_BEGIN     ? SEEK_SET
               : method == FILE_CURRENT ? SEEK_CUR
               : method == FILE_END     ? SEEK_END
                                        : -1;
  if (whence < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  // Without the high part the distance is a signed 32-bit value; with it,
  // the two make one signed 64-bit distance.
  std::int64_t d =
      distanceHigh
          ? static_cast<std::int64_t>(
                (static_cast<std::uint64_t>(static_cast<std::uint32_t>(*distanceHigh)) << 32) |
                static_cast<std::uint32_t>(distance))
          : static_cast<std::int64_t>(distance);
  // The end is found by seeking to it, so the old position is put back before anything can fail.
  off_t cur = ::lseek(f->fd, 0, SEEK_CUR);
  off_t end = ::lseek(f->fd, 0, SEEK_END);
  ::lseek(f->fd, cur, SEEK_SET);
  std::int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? cur : end;
  std::int64_t target = base + d;
  if (target < 0) {
    SetLastError(ERROR_NEGATIVE_SEEK);
    return INVALID_SET_FILE_POINTER;
  }
  // Without a high part the result must fit in 32 bits and differ from 0xFFFFFFFF, the failure
  // value; 0xFFFFFFFE is the largest allowed.
  if (!distanceHigh && target > 0xFFFFFFFELL) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  if (::lseek(f->fd, static_cast<off_t>(target), SEEK_SET) < 0) {
    SetLastError(fromErrno(errno));
    return INVALID_SET_FILE_POINTER;
  }
  if (distanceHigh) *distanceHigh = static_cast<LONG>(target >> 32);
  // With a high part, a low half of 0xFFFFFFFF is a valid result, so the cleared last error is
  // what tells success from failure. A target of 0x100000005 stores 1 and returns 5.
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(target & 0xFFFFFFFFu);
}

DWORD GetFileSize(HANDLE file, DWORD* sizeHigh) {
  File* f = fileOf(file);
  if (!f) return INVALID_FILE_SIZE;
  struct stat st;
  if (fstat(f->fd, &st) != 0) {
    SetLastError(fromErrno(errno));
    return INVALID_FILE_SIZE;
  }
  std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
  // A 5 GiB file (0x140000000 bytes) gives 1 here and returns 0x40000000; with a null sizeHigh the
  // caller sees only the low half.
  if (sizeHigh) *sizeHigh = static_cast<DWORD>(size >> 32);
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(size & 0xFFFFFFFFu);
}

// Cuts or extends the file to the current position, so callers seek first; an extended part reads
// as zeros.
BOOL SetEndOfFile(HANDLE file) {
  File* f = fileOf(file);
  if (!f) return FALSE;
  off_t cur = ::lseek(f->fd, 0, SEEK_CUR);
  if (!f->canWrite || cur < 0 || ::ftruncate(f->fd, cur) != 0) {
    SetLastError(f->canWrite ? fromErrno(errno) : ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return TRUE;
}

BOOL FlushFileBuffers(HANDLE file) {
  File* f = fileOf(file);
  if (!f) return FALSE;
  return ::fsync(f->fd) == 0 ? TRUE : FALSE;
}

BOOL DeleteFileA(LPCSTR name) {
  // The null test comes first because bvDiskName takes a string_view, which cannot be built from a
  // null pointer.
  if (!name || ::unlink(bvDiskName(name).c_str()) != 0) {
    SetLastError(name ? fromErrno(errno) : ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  return TRUE;
}

// The handle's kind decides how its record is disposed of; an unhandled kind, or a handle that
// yields no record, ends in ERROR_INVALID_HANDLE.
BOOL CloseHandle(HANDLE h) {
  switch (bvHandleKindOf(h)) {
  case BvHandleKind::File: {
    auto* f = static_cast<File*>(bvHandleFree(h));
    if (f) {
      ::close(f->fd);
      delete f;
      return TRUE;
    }
    break;
  }
  case BvHandleKind::Event:
  case BvHandleKind::Thread: {
    // Held across both freeing the handle and bvk::release, so other holders of waitLock never see
    // the step between them.
    std::lock_guard<std::mutex> g(bvk::waitLock());
    auto* w = static_cast<bvk::Waitable*>(bvHandleFree(h));
    if (w) {
      bvk::release(w);
      return TRUE;
    }
    break;
  }
  default: break;
  }
  SetLastError(ERROR_INVALID_HANDLE);
  return FALSE;
}

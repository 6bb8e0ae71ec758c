/*
 * Checks the kernel calls for files, global memory, events, critical sections, system names, the
 * registry and MulDiv against what Windows programs expect of them. The tests use real files,
 * handles and names of the machine they run on, and look at the failure value and GetLastError as
 * well as at success. GetLastError is read straight after the call it belongs to, since a later
 * call may change it. Each test makes the objects it needs, and the file tests put theirs in a
 * folder named after the process and remove it at the end.
 */
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/kernel.h"

namespace {

// Makes the folder if it is not there yet, but not the file. The caller removes the parent of the
// returned path when done.
std::string tempPath(const char* name) {
  auto dir = std::filesystem::temp_directory_path() / ("bv_kernel_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  return (dir / name).string();
}

// One handle is used throughout, so each step depends on the file position and size the step
// before it left.
TEST(KernelFiles, WriteReadPositionAndSize) {
  std::string p = tempPath("a.bin");
  HANDLE f = CreateFileA(p.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  DWORD n = 0;
  ASSERT_TRUE(WriteFile(f, "hello world", 11, &n, nullptr));
  EXPECT_EQ(n, 11u);
  EXPECT_EQ(GetFileSize(f, nullptr), 11u);
  // The text is 11 bytes long and offset 6 is the w of "world".
  EXPECT_EQ(SetFilePointer(f, 6, nullptr, FILE_BEGIN), 6u);
  char buf[16] = {};
  // Asks for 16 bytes where 5 are left. As buf began zeroed, the five bytes read end in a zero and
  // can be compared as a string.
  ASSERT_TRUE(ReadFile(f, buf, sizeof buf, &n, nullptr));
  EXPECT_EQ(n, 5u); // end of file: success with fewer bytes
  EXPECT_STREQ(buf, "world");
  // A read that starts at the end also succeeds, with a count of 0; that is how a reader learns
  // that the file is over.
  ASSERT_TRUE(ReadFile(f, buf, 4, &n, nullptr));
  EXPECT_EQ(n, 0u);
  // Counted from the end: 11 - 5 = 6.
  EXPECT_EQ(SetFilePointer(f, -5, nullptr, FILE_END), 6u);
  // From position 6 this would land at -94, before the start of the file, which is refused.
  EXPECT_EQ(SetFilePointer(f, -100, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NEGATIVE_SEEK));
  // With a high part given, the two halves form one 64-bit offset; 0 and 3 make plain 3.
  LONG high = 0;
  EXPECT_EQ(SetFilePointer(f, 3, &high, FILE_BEGIN), 3u);
  // Cuts the file at the current position, which the seek above set to 3.
  EXPECT_TRUE(SetEndOfFile(f));
  EXPECT_EQ(GetFileSize(f, nullptr), 3u);
  EXPECT_TRUE(CloseHandle(f));
  EXPECT_FALSE(CloseHandle(f)); // a closed handle stays dead
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(ReadFile(f, buf, 1, &n, nullptr));
  EXPECT_EQ(GetFileSize(f, nullptr), INVALID_FILE_SIZE);
  std::filesystem::remove_all(std::filesystem::path(p).parent_path());
}

// The rows run in order and build on each other: a row with exists set finds the file that an
// earlier row created, so they cannot be reordered freely.
TEST(KernelFiles, DispositionsAndAccess) {
  std::string p = tempPath("b.bin");
  struct Row {
    DWORD disposition;
    bool exists;
    bool opens;
    // Compared after successful opens too. OPEN_ALWAYS and CREATE_ALWAYS succeed on an existing
    // file and still report ERROR_ALREADY_EXISTS, while a plain success has to leave
    // ERROR_SUCCESS.
    DWORD error;
  };
  const Row rows[] = {
      {OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND},
      {CREATE_NEW, false, true, ERROR_SUCCESS},
      {CREATE_NEW, true, false, ERROR_FILE_EXISTS},
      {OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS},
      {CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS},
      {OPEN_EXISTING, true, true, ERROR_SUCCESS},
      {99, true, false, ERROR_INVALID_PARAMETER},
  };
  for (const Row& r : rows) {
    if (!r.exists) std::filesystem::remove(p);
    HANDLE f = CreateFileA(p.c_str(), GENERIC_WRITE, 0, nullptr, r.disposition, 0, nullptr);
    EXPECT_EQ(f != INVALID_HANDLE_VALUE, r.opens) << r.disposition;
    EXPECT_EQ(GetLastError(), r.error) << r.disposition;
    if (f != INVALID_HANDLE_VALUE) {
      char c;
      DWORD n;
      EXPECT_FALSE(ReadFile(f, &c, 1, &n, nullptr)); // opened for writing only
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
      CloseHandle(f);
    }
  }
  EXPECT_EQ(CreateFileA(nullptr, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
            INVALID_HANDLE_VALUE);
  // A folder exists at this path, but it does not open as a file.
  EXPECT_EQ(CreateFileA(std::filesystem::temp_directory_path().c_str(), GENERIC_READ, 0, nullptr,
                        OPEN_EXISTING, 0, nullptr),
            INVALID_HANDLE_VALUE);
  std::filesystem::remove_all(std::filesystem::path(p).parent_path());
}

TEST(KernelMemory, GlobalBlocks) {
  HGLOBAL g = GlobalAlloc(GHND, 100);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(GlobalSize(g), 100u);
  auto* p = static_cast<unsigned char*>(GlobalLock(g));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p[99], 0); // zero-filled
  // FALSE is the good answer here: it says that the lock count has dropped to zero.
  EXPECT_FALSE(GlobalUnlock(g));
  EXPECT_EQ(GlobalFree(g), nullptr);
  EXPECT_EQ(GlobalLock(g), nullptr);
  EXPECT_EQ(GlobalFree(g), g); // failure returns the handle
}

TEST(KernelEvents, AutoResetManualResetAndTimeouts) {
  // The first event resets itself when a wait succeeds and starts set; the second stays set until
  // ResetEvent and starts unset.
  HANDLE autoEv = CreateEventA(nullptr, FALSE, TRUE, nullptr);
  HANDLE manual = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  EXPECT_EQ(WaitForSingleObject(autoEv, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(autoEv, 10), static_cast<DWORD>(WAIT_TIMEOUT)); // consumed
  SetEvent(manual);
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0); // stays set
  ResetEvent(manual);
  HANDLE both[2] = {autoEv, manual};
  SetEvent(manual);
  // The first event was used up above, so only the one at index 1 can satisfy the wait. Waiting
  // for both then times out.
  EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), WAIT_OBJECT_0 + 1);
  EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  CloseHandle(autoEv);
  EXPECT_EQ(WaitForSingleObject(autoEv, 0), WAIT_FAILED);
  CloseHandle(manual);
}

TEST(KernelCriticalSection, RecursiveWithTryEnter) {
  CRITICAL_SECTION cs;
  InitializeCriticalSection(&cs);
  EnterCriticalSection(&cs);
  EXPECT_TRUE(TryEnterCriticalSection(&cs)); // the owner may enter again
  LeaveCriticalSection(&cs);
  LeaveCriticalSection(&cs);
  DeleteCriticalSection(&cs);
}

TEST(KernelSystem, NamesVersionAndTheFontFolder) {
  char small[2];
  DWORD n = sizeof small;
  char name[MAX_COMPUTERNAME_LENGTH + 1];
  DWORD need = 0;
  // A machine name of one character fits into two bytes. The call then succeeds, need stays 0 and
  // the comparison below is skipped.
  if (!GetComputerNameA(small, &n)) {
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BUFFER_OVERFLOW));
    need = n;
  }
  n = sizeof name;
  ASSERT_TRUE(GetComputerNameA(name, &n));
  EXPECT_EQ(n, std::strlen(name));
  if (need) {
    // The size asked for on failure counts the terminating zero, the length given on success does
    // not.
    EXPECT_EQ(need, n + 1);
  }
  char user[UNLEN + 1];
  n = sizeof user;
  ASSERT_TRUE(GetUserNameA(user, &n));
  // Unlike the computer name, the user name's length includes the terminating zero.
  EXPECT_EQ(n, std::strlen(user) + 1);

  OSVERSIONINFOEXA v{};
  v.dwOSVersionInfoSize = sizeof v;
  ASSERT_TRUE(GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&v)));
  EXPECT_EQ(v.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_NT));
  EXPECT_GE(v.dwMajorVersion, 4u);
  EXPECT_EQ(v.wProductType, VER_NT_WORKSTATION);
  // The size field tells the call which structure it was given, and 3 fits neither of them.
  v.dwOSVersionInfoSize = 3;
  EXPECT_FALSE(GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&v)));

  HKEY key;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER,
                          "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                          0, KEY_READ, &key),
            ERROR_SUCCESS);
  char folder[512];
  DWORD size = sizeof folder, type = 0;
  ASSERT_EQ(RegQueryValueExA(key, "Fonts", nullptr, &type, reinterpret_cast<BYTE*>(folder), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_TRUE(std::filesystem::exists(std::string(folder) + "/DejaVuSans.ttf")) << folder;
  // Four bytes cannot hold the folder's path, so the call fails and puts the size needed into
  // tiny, the same one the successful query gave.
  DWORD tiny = 4;
  EXPECT_EQ(RegQueryValueExA(key, "Fonts", nullptr, &type, reinterpret_cast<BYTE*>(folder), &tiny),
            ERROR_MORE_DATA);
  EXPECT_EQ(tiny, size);
  EXPECT_EQ(RegQueryValueExA(key, "Other", nullptr, &type, reinterpret_cast<BYTE*>(folder), &size),
            ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  // As with file handles, closing a key a second time is an error.
  EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
}

TEST(KernelSystem, TheProgramsModuleOnly) {
  HMODULE m = GetModuleHandleA(nullptr);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(GetModuleHandleA(nullptr), m);
  EXPECT_EQ(GetModuleHandleA("comctl32.dll"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

TEST(KernelSystem, MulDivRoundsAndReportsOverflow) {
  struct Row {
    int a, b, c, want;
  };
  // 10 * 96 / 72 is 13.33 and gives 13, and the negative product gives -13 in the same way. A zero
  // divisor and a result too large for 32 bits both give -1.
  const Row rows[] = {
      {9, 96, 72, 12}, {10, 96, 72, 13}, {-10, 96, 72, -13}, {1, 1, 0, -1}, {0x7FFFFFFF, 4, 1, -1}};
  for (const Row& r : rows)
    EXPECT_EQ(MulDiv(r.a, r.b, r.c), r.want) << r.a << " " << r.b << " " << r.c;
}

} // namespace

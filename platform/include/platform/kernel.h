// Files by handle, threads, synchronisation, global memory, the clock and
// system information: the kernel services of the platform layer, in the
// shape of the Windows calls. Failures are reported as Windows does (0,
// FALSE, NULL or INVALID_HANDLE_VALUE) with GetLastError telling why.
#pragma once

#include "platform/wintypes.h"

typedef DWORD(WINAPI* LPTHREAD_START_ROUTINE)(LPVOID);
typedef void* LPSECURITY_ATTRIBUTES;
typedef const char* LPCTSTR;

// Error codes of GetLastError.
#define ERROR_SUCCESS 0L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_PATH_NOT_FOUND 3L
#define ERROR_ACCESS_DENIED 5L
#define ERROR_INVALID_HANDLE 6L
#define ERROR_NOT_ENOUGH_MEMORY 8L
#define ERROR_HANDLE_EOF 38L
#define ERROR_FILE_EXISTS 80L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_BUFFER_OVERFLOW 111L
#define ERROR_INSUFFICIENT_BUFFER 122L
#define ERROR_NEGATIVE_SEEK 131L
#define ERROR_ALREADY_EXISTS 183L
#define ERROR_MORE_DATA 234L
#define ERROR_INVALID_WINDOW_HANDLE 1400L
#define ERROR_CANNOT_FIND_WND_CLASS 1407L
#define ERROR_CLASS_ALREADY_EXISTS 1410L
#define ERROR_CLASS_HAS_WINDOWS 1412L
#define ERROR_INVALID_HOOK_HANDLE 1404L
#define ERROR_TIMEOUT 1460L

// The error code of the calling thread's last failed call (ERROR_*).
DWORD GetLastError();
// Sets the calling thread's error code.
void SetLastError(DWORD code);

// Files.
#define GENERIC_READ 0x80000000L
#define GENERIC_WRITE 0x40000000L
#define FILE_SHARE_READ 0x00000001
#define FILE_SHARE_WRITE 0x00000002
#define CREATE_NEW 1
#define CREATE_ALWAYS 2
#define OPEN_EXISTING 3
#define OPEN_ALWAYS 4
#define TRUNCATE_EXISTING 5
#define FILE_ATTRIBUTE_NORMAL 0x00000080
#define FILE_BEGIN 0
#define FILE_CURRENT 1
#define FILE_END 2
#define INVALID_SET_FILE_POINTER ((DWORD)-1)
#define INVALID_FILE_SIZE ((DWORD)0xFFFFFFFF)

// Opens or creates a file by the disposition (CREATE_NEW ...) for the access
// asked; the handle is the caller's (CloseHandle). INVALID_HANDLE_VALUE on
// failure, GetLastError saying why (ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED,
// ERROR_FILE_EXISTS ...).
HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES sa,
                   DWORD disposition, DWORD flags, HANDLE templateFile);
// Reads up to toRead bytes at the file pointer; *read says how many (0 at
// the end, which is still TRUE). FALSE on a dead handle or a read error.
// overlapped must be NULL.
BOOL ReadFile(HANDLE file, LPVOID buf, DWORD toRead, DWORD* read, void* overlapped);
// Writes toWrite bytes at the file pointer; *written says how many. FALSE
// with GetLastError set when the system refuses (a full disk) or the file
// was not opened for writing (ERROR_ACCESS_DENIED).
BOOL WriteFile(HANDLE file, LPCVOID buf, DWORD toWrite, DWORD* written, void* overlapped);
// Moves the file pointer by the 64-bit distance (distanceHigh the upper
// half, may be NULL) from FILE_BEGIN/CURRENT/END; returns the low half of
// the new position (and the high half into distanceHigh), or
// INVALID_SET_FILE_POINTER with GetLastError set (ERROR_NEGATIVE_SEEK).
DWORD SetFilePointer(HANDLE file, LONG distance, LONG* distanceHigh, DWORD method);
// The file's size, its low half returned and the high half into sizeHigh
// (may be NULL); INVALID_FILE_SIZE on failure.
DWORD GetFileSize(HANDLE file, DWORD* sizeHigh);
// The file ends at the file pointer (cut or extended); FALSE on failure.
BOOL SetEndOfFile(HANDLE file);
// Writes the file's data through to the disk; FALSE on failure.
BOOL FlushFileBuffers(HANDLE file);
// Removes the named file; FALSE with GetLastError set when it cannot.
BOOL DeleteFileA(LPCSTR name);
// Closes a file, thread or event handle; FALSE for a dead handle.
BOOL CloseHandle(HANDLE h);
#define CreateFile CreateFileA
#define DeleteFile DeleteFileA

// Threads and waits.
#define INFINITE 0xFFFFFFFF
#define WAIT_OBJECT_0 0x00000000L
#define WAIT_TIMEOUT 0x00000102L
#define WAIT_FAILED ((DWORD)0xFFFFFFFF)
#define STILL_ACTIVE 0x00000103L
#define MAXIMUM_WAIT_OBJECTS 64

// Starts a thread running start(param); the handle is the caller's
// (CloseHandle; the thread runs on), signalled when the thread ends. NULL
// when the system refuses. The stack size and flags are not used.
HANDLE CreateThread(LPSECURITY_ATTRIBUTES sa, std::size_t stack, LPTHREAD_START_ROUTINE start,
                    LPVOID param, DWORD flags, DWORD* threadId);
// The calling thread's identifier, unique while it lives.
DWORD GetCurrentThreadId();
// The process identifier.
DWORD GetCurrentProcessId();
// The thread's return value, or STILL_ACTIVE while it runs; FALSE for a
// dead handle.
BOOL GetExitCodeThread(HANDLE thread, DWORD* code);
// Suspends the calling thread for ms milliseconds.
void Sleep(DWORD ms);
// Waits until the thread or event is signalled or ms pass (INFINITE: no
// limit): WAIT_OBJECT_0, WAIT_TIMEOUT or WAIT_FAILED for a dead handle.
DWORD WaitForSingleObject(HANDLE h, DWORD ms);
// The same for up to MAXIMUM_WAIT_OBJECTS handles: any one (all FALSE,
// WAIT_OBJECT_0 + its index) or every one (all TRUE).
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL all, DWORD ms);

// Critical sections: recursive, owned by one thread at a time. The record
// holds the lock out of line, so it may be copied only before Initialize.
struct CRITICAL_SECTION {
  void* impl;
};
typedef CRITICAL_SECTION* LPCRITICAL_SECTION;
// Makes the lock; DeleteCriticalSection frees it (never while held).
void InitializeCriticalSection(LPCRITICAL_SECTION cs);
void DeleteCriticalSection(LPCRITICAL_SECTION cs);
// Takes the lock, waiting for another thread to leave it; the owner may
// take it again and leaves it as often.
void EnterCriticalSection(LPCRITICAL_SECTION cs);
// Takes the lock when that needs no wait; FALSE otherwise.
BOOL TryEnterCriticalSection(LPCRITICAL_SECTION cs);
// Leaves the lock once.
void LeaveCriticalSection(LPCRITICAL_SECTION cs);

// Events.
// An event, reset by hand or by the wait that it releases, in the initial
// state; the handle is the caller's (CloseHandle). The name is not used:
// every event is the process's own.
HANDLE CreateEventA(LPSECURITY_ATTRIBUTES sa, BOOL manualReset, BOOL initialState, LPCSTR name);
// Signals the event; FALSE for a dead handle.
BOOL SetEvent(HANDLE event);
// Clears the event; FALSE for a dead handle.
BOOL ResetEvent(HANDLE event);
#define CreateEvent CreateEventA

// Global memory. Movable blocks are reached through GlobalLock.
#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_ZEROINIT 0x0040
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)
// A block of bytes (GMEM_ZEROINIT: zeroed), the caller's to GlobalFree;
// NULL when memory runs out.
HGLOBAL GlobalAlloc(UINT flags, std::size_t bytes);
// The block resized, its bytes kept; NULL (the old block untouched) on
// failure.
HGLOBAL GlobalReAlloc(HGLOBAL mem, std::size_t bytes, UINT flags);
// The block's bytes, valid until GlobalUnlock; NULL for a dead block.
LPVOID GlobalLock(HGLOBAL mem);
// Ends a GlobalLock; TRUE while the block stays locked, FALSE once no lock
// is left (or for a dead block, with ERROR_INVALID_HANDLE).
BOOL GlobalUnlock(HGLOBAL mem);
// The block's size in bytes; 0 for a dead block.
std::size_t GlobalSize(HGLOBAL mem);
// Frees the block; NULL on success, the block itself on failure.
HGLOBAL GlobalFree(HGLOBAL mem);

// The millisecond clock (the multimedia timer's time) and the tick count.
// Milliseconds since an arbitrary start, wrapping at 2^32 (the tests' fake
// clock when set).
DWORD timeGetTime();
// The same clock as timeGetTime.
DWORD GetTickCount();
#define TIMERR_NOERROR 0
// The clock's resolution is always 1 ms: TIMERR_NOERROR, nothing changed.
UINT timeBeginPeriod(UINT period);
UINT timeEndPeriod(UINT period);

// System information.
#define MAX_COMPUTERNAME_LENGTH 15
#define UNLEN 256
// The host name up to its first dot, upper case, cut to
// MAX_COMPUTERNAME_LENGTH; *size in: the buffer's
// bytes, out: the name's length. FALSE (ERROR_BUFFER_OVERFLOW, *size the
// bytes needed) when it does not fit.
BOOL GetComputerNameA(LPSTR buf, DWORD* size);
// The login name, with its terminating zero counted in *size; FALSE
// (ERROR_INSUFFICIENT_BUFFER) when it does not fit.
BOOL GetUserNameA(LPSTR buf, DWORD* size);
#define GetComputerName GetComputerNameA
#define GetUserName GetUserNameA

#define VER_PLATFORM_WIN32s 0
#define VER_PLATFORM_WIN32_WINDOWS 1
#define VER_PLATFORM_WIN32_NT 2
#define VER_NT_WORKSTATION 0x0000001
#define VER_SUITE_PERSONAL 0x00000200

struct OSVERSIONINFOA {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  CHAR szCSDVersion[128];
};
struct OSVERSIONINFOEXA {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  CHAR szCSDVersion[128];
  WORD wServicePackMajor;
  WORD wServicePackMinor;
  WORD wSuiteMask;
  BYTE wProductType;
  BYTE wReserved;
};
typedef OSVERSIONINFOA OSVERSIONINFO;
typedef OSVERSIONINFOEXA OSVERSIONINFOEX;
// Takes either record; dwOSVersionInfoSize says which.
BOOL GetVersionExA(OSVERSIONINFOA* info);
#define GetVersionEx GetVersionExA

// number * numerator / denominator in 64 bits, rounded half away from zero;
// -1 when denominator is 0 or the result does not fit in an int.
int MulDiv(int number, int numerator, int denominator);

// The program's own module (name NULL); no other module is loaded.
#define ERROR_MOD_NOT_FOUND 126L
// The program's module for NULL; NULL (ERROR_MOD_NOT_FOUND) for any name.
HMODULE GetModuleHandleA(LPCSTR name);
#define GetModuleHandle GetModuleHandleA

// The registry: only the current user's shell folder of the fonts exists.
#define HKEY_CLASSES_ROOT ((HKEY)(ULONG_PTR)((LONG)0x80000000))
#define HKEY_CURRENT_USER ((HKEY)(ULONG_PTR)((LONG)0x80000001))
#define HKEY_LOCAL_MACHINE ((HKEY)(ULONG_PTR)((LONG)0x80000002))
#define KEY_QUERY_VALUE 0x0001
#define KEY_READ 0x20019
#define REG_SZ 1
typedef LONG LSTATUS;
// Opens the fonts' shell folder key under HKEY_CURRENT_USER; any other key
// answers ERROR_FILE_NOT_FOUND. The key is the caller's (RegCloseKey).
LSTATUS RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, DWORD access, HKEY* result);
// The value "Fonts" of that key: the folder of the fonts as REG_SZ; *size
// in: the buffer's bytes, out: the bytes of the value (ERROR_MORE_DATA when
// it does not fit).
LSTATUS RegQueryValueExA(HKEY key, LPCSTR name, DWORD* reserved, DWORD* type, BYTE* data,
                         DWORD* size);
// Closes an opened key.
LSTATUS RegCloseKey(HKEY key);
#define RegOpenKeyEx RegOpenKeyExA
#define RegQueryValueEx RegQueryValueExA

// The file standing in for one of Windows' core font files asked for by its
// bare name in the font folder (arial.ttf, courbd.ttf, timesi.ttf ... in
// any case): the Liberation font of the same role and style; null for any
// other name.
const char* bvCoreFontFile(const char* name);

// Console control events: SIGINT arrives as CTRL_C_EVENT, SIGHUP (the
// terminal or session went) as CTRL_CLOSE_EVENT, SIGTERM as
// CTRL_SHUTDOWN_EVENT. Each event is handed, on a thread of the layer's
// own, to the routines added, the last added first, until one returns
// TRUE; when none does, the program ends the signal's default way. Add the
// first routine before any other thread is started: the signals are then
// taken by that thread alone and never interrupt a call on another.
#define CTRL_C_EVENT 0
#define CTRL_BREAK_EVENT 1
#define CTRL_CLOSE_EVENT 2
#define CTRL_LOGOFF_EVENT 5
#define CTRL_SHUTDOWN_EVENT 6
typedef BOOL(WINAPI* PHANDLER_ROUTINE)(DWORD ctrlType);
BOOL SetConsoleCtrlHandler(PHANDLER_ROUTINE routine, BOOL add);

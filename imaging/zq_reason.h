// Why the library refused the last file or call on this thread. The public
// error codes stay coarse (4 covers every kind of invalid data); the reason
// names the one check that fired, or carries the message of the library or
// the system that failed, for messages to the user, tests and diagnosing
// files. Nothing is printed: the reason waits until someone asks.
#pragma once

// zqFailReason and zqFailText, the callers' side, are in the public face.
#include "imaging/zq.h"

// Forgets the reason; each public operation starts with it.
void zqFailClear();
// Records `reason` (a static text) and returns `code`, so that a refusal
// reads `return zqFail(ZQ_ERR_DATA, "...")`.
int zqFail(int code, const char* reason);
// Records "reason: detail", the detail copied (a dependency's own message,
// a system error text; cut at 255 bytes), and returns `code`. A null or
// empty detail records the reason alone.
int zqFailDetail(int code, const char* reason, const char* detail);
// Records "reason: the system's text for errno value `error`" (the reason
// alone for 0) and returns `code`.
int zqFailErrno(int code, const char* reason, int error);
// Records `reason` only when nothing recorded one since the last clear, and
// returns `code`: after clearing and calling a dependency that may have
// said why (libtiff's handler), its words win over the general reason.
int zqFailOr(int code, const char* reason);

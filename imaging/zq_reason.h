// Why the library refused the last file or call on this thread. The public
// error codes stay coarse (4 covers every kind of invalid data); the reason
// names the one check that fired, for tests and for diagnosing files.
#pragma once

// The reason recorded by the last refusal since the last clear, or null.
const char* zqFailReason();
// Forgets the reason; each public operation starts with it.
void zqFailClear();
// Records `reason` (a static text) and returns `code`, so that a refusal
// reads `return zqFail(ZQ_ERR_DATA, "...")`.
int zqFail(int code, const char* reason);

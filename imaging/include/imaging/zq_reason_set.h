/* How the imaging library's own parts record why a call failed: the record
   zqFailReason reads. For the library and its capture part (a library of its
   own, which must reach the same record also when both are shared); not
   installed, not a caller's. C and C++. */
#ifndef ZQ_REASON_SET_H
#define ZQ_REASON_SET_H

#include "bivista/export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Forgets the reason; each public operation starts with it. */
BIVISTA_API void zqFailClear(void);
/* Records `reason` (a static text) and returns `code`, so that a refusal
   reads `return zqFail(ZQ_ERR_DATA, "...")`. */
BIVISTA_API int zqFail(int code, const char* reason);
/* Records "reason: detail", the detail copied (a dependency's own message,
   a system error text; cut at 255 bytes), and returns `code`. A null or
   empty detail records the reason alone. */
BIVISTA_API int zqFailDetail(int code, const char* reason, const char* detail);
/* Records "reason: the system's text for errno value `error`" (the reason
   alone for 0) and returns `code`. */
BIVISTA_API int zqFailErrno(int code, const char* reason, int error);
/* Records `reason` only when nothing recorded one since the last clear, and
   returns `code`: after clearing and calling a dependency that may have
   said why (libtiff's handler), its words win over the general reason. */
BIVISTA_API int zqFailOr(int code, const char* reason);

#ifdef __cplusplus
}
#endif

#endif

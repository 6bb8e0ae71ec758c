// Why the library refused the last file or call on this thread. The public
// error codes stay coarse (4 covers every kind of invalid data); the reason
// names the one check that fired, or carries the message of the library or
// the system that failed, for messages to the user, tests and diagnosing
// files. Nothing is printed: the reason waits until someone asks.
#pragma once

// zqFailReason and zqFailText, the callers' side, are in the public face.
#include "imaging/zq.h"

// The recording calls, shared with the capture library.
#include "imaging/zq_reason_set.h"

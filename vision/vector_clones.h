// Hot loops of plain code built once more for a wider vector unit, the
// better build chosen when the program loads: the compiler makes the same
// operations in the same order of both, so the same results either way.
// Only with gcc on x86-64, and not under ThreadSanitizer, whose runtime is
// not up yet when the loader chooses.
#pragma once

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__)
#define VISION_VECTOR_CLONES(...) __attribute__((target_clones(__VA_ARGS__, "default")))
#else
#define VISION_VECTOR_CLONES(...)
#endif

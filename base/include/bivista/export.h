/* The mark every public call of the Bivista libraries carries: the libraries
   are built with hidden visibility, so a shared library exports exactly the
   calls its headers declare with BIVISTA_API, and nothing of its inside.
   Safe to include from C and C++. */
#ifndef BIVISTA_EXPORT_H
#define BIVISTA_EXPORT_H

#if defined(__GNUC__) || defined(__clang__)
#define BIVISTA_API __attribute__((visibility("default")))
#else
#define BIVISTA_API
#endif

#endif

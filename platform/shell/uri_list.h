// The names in a text/uri-list, as a file manager hands them over when
// files are dragged: local file URIs become Latin-1 paths.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace bvshell {

// The longest list read; a longer one is refused whole.
constexpr std::size_t kMaxUriList = 1u << 20;

// One absolute path per local file URI (file:/p, file:///p,
// file://localhost/p or file://<this host>/p), percent-decoded, read as
// UTF-8 and kept only when every character fits Latin-1. Lines are ended
// by CR LF or LF; empty lines and '#' comments are skipped, and so is
// every URI that is not a local file, has a bad escape, a NUL, a query or
// fragment, raw blanks or controls, or bytes that are not UTF-8.
std::vector<std::string> filesOfUriList(const std::string& list);

} // namespace bvshell

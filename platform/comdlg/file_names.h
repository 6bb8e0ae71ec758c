// The texts of the file dialogs: the filter list of OPENFILENAME, pattern
// matching, the names typed into the name field, and the result buffer in
// its one-path and several-names forms.
#pragma once

#include <string>
#include <vector>

namespace bvdlg {

struct Filter {
  std::string text;                  // shown in the type list
  std::vector<std::string> patterns; // "*.avi", "*.jpg" ... (from "a;b")
};

// Reads "text\0patterns\0...\0\0", at most `limit` bytes; a pair cut short
// by the limit or without patterns is dropped.
std::vector<Filter> parseFilters(const char* list, std::size_t limit);
// Patterns of "a;b;c", blanks around each dropped.
std::vector<std::string> splitPatterns(const std::string& text);
// '*' and '?' wildcards, without regard to case; "*.*" matches every name,
// also one without a dot.
bool matchPattern(const std::string& pattern, const std::string& name);
bool matchAny(const std::vector<std::string>& patterns, const std::string& name);
bool hasWildcard(const std::string& text);

// The names in the name field: each in double quotes ("a" "b"), or the
// whole text (blanks around it dropped) when it has no quote.
std::vector<std::string> splitTyped(const std::string& text);
// The text that names these files in the field (quoted when several).
std::string joinTyped(const std::vector<std::string>& names);

// The result: one path ("folder/name"), or, for several names, the folder
// and each name, each ended by a NUL, with a second NUL at the end. The
// returned bytes hold every NUL, the final ones included.
std::string resultBuffer(const std::string& folder, const std::vector<std::string>& names);
// Offset of the extension in a path (after its last '.' of the last part),
// or of the end when it has none.
std::size_t extensionOffset(const std::string& path);

} // namespace bvdlg

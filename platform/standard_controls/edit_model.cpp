// Line arithmetic of the edit control's text.
#include "platform/standard_controls/edit_model.h"

#include <cctype>

namespace bvctl {

// Only '\n' is looked for, so both kinds of break work: "a\r\nb" gives {0, 3}. Text that ends in a
// break has one more, empty line starting at length().
std::vector<int> EditModel::lineStarts() const {
  std::vector<int> starts{0};
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n') starts.push_back(static_cast<int>(i + 1));
  return starts;
}

int EditModel::lineOf(int pos) const {
  pos = clampPos(pos);
  int line = 0;
  for (int i = 0; i < pos; ++i)
    if (text[static_cast<size_t>(i)] == '\n') ++line;
  return line;
}

int EditModel::lineStart(int line) const {
  std::vector<int> s = lineStarts();
  if (line < 0 || line >= static_cast<int>(s.size())) return -1;
  return s[static_cast<size_t>(line)];
}

int EditModel::lineEnd(int line) const {
  int start = lineStart(line);
  if (start < 0) return -1;
  int i = start;
  while (i < length() && text[static_cast<size_t>(i)] != '\n')
    ++i;
  if (i < length() && i > start && text[static_cast<size_t>(i - 1)] == '\r') --i;
  return i;
}

int EditModel::clampPos(int pos) const {
  if (pos < 0) pos = 0;
  if (pos > length()) pos = length();
  // The strict bounds keep both reads inside the text.
  if (pos > 0 && pos < length() && text[static_cast<size_t>(pos - 1)] == '\r' &&
      text[static_cast<size_t>(pos)] == '\n')
    --pos;
  return pos;
}

int EditModel::next(int pos) const {
  pos = clampPos(pos);
  if (pos >= length()) return pos;
  if (text[static_cast<size_t>(pos)] == '\r' && pos + 1 < length() &&
      text[static_cast<size_t>(pos + 1)] == '\n')
    return pos + 2;
  return pos + 1;
}

int EditModel::prev(int pos) const {
  pos = clampPos(pos);
  if (pos <= 0) return 0;
  if (text[static_cast<size_t>(pos - 1)] == '\n' && pos >= 2 &&
      text[static_cast<size_t>(pos - 2)] == '\r')
    return pos - 2;
  return pos - 1;
}

// Bytes from 0x80 up count as letters. The cast is needed because isalnum is undefined for
// negative values.
static bool wordChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || (c & 0x80);
}

// Skips the gap on the left, line breaks included, then the word before it: in "ab, cd" position 4
// goes to 0.
int EditModel::wordLeft(int pos) const {
  pos = clampPos(pos);
  while (pos > 0 && !wordChar(text[static_cast<size_t>(pos - 1)]))
    --pos;
  while (pos > 0 && wordChar(text[static_cast<size_t>(pos - 1)]))
    --pos;
  return pos;
}

// Skips the rest of the word, then the gap after it: in "ab, cd" position 0 goes to 4. It stops at
// a line break, so a position already on one stays there.
int EditModel::wordRight(int pos) const {
  pos = clampPos(pos);
  while (pos < length() && wordChar(text[static_cast<size_t>(pos)]))
    ++pos;
  while (pos < length() && !wordChar(text[static_cast<size_t>(pos)]) &&
         text[static_cast<size_t>(pos)] != '\r' && text[static_cast<size_t>(pos)] != '\n')
    ++pos;
  return pos;
}

} // namespace bvctl

// The text of an edit control and the line arithmetic on it: lines end at
// "\r\n" (or a lone "\n"), positions are character offsets, and a position
// never sits between the two characters of a line break.
#pragma once

#include <string>
#include <vector>

namespace bvctl {

struct EditModel {
  std::string text;
  int anchor = 0; // where the selection started
  int caret = 0;  // where it ends; the caret is drawn here

  int length() const { return static_cast<int>(text.size()); }
  int selStart() const { return anchor < caret ? anchor : caret; }
  int selEnd() const { return anchor < caret ? caret : anchor; }

  // Start offsets of every line (at least one).
  std::vector<int> lineStarts() const;
  int lineCount() const { return static_cast<int>(lineStarts().size()); }
  int lineOf(int pos) const;
  int lineStart(int line) const; // -1 past the last line
  int lineEnd(int line) const;   // before its break
  // Clamps into the text and off the middle of a "\r\n".
  int clampPos(int pos) const;
  // The next or previous caret position, stepping over a whole line break.
  int next(int pos) const;
  int prev(int pos) const;
  // Word boundaries for Ctrl+arrows and double clicks.
  int wordLeft(int pos) const;
  int wordRight(int pos) const;
};

} // namespace bvctl

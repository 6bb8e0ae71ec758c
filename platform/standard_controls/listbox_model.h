// The items of a list box and what is selected among them: texts with their
// item data, the selection (one item, or any set with an anchor), the caret
// and the first visible row. Pure arithmetic; the window procedure draws and
// notifies.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bvctl {

struct ListItem {
  std::string text;
  std::uintptr_t data = 0;
  bool selected = false;
};

class ListModel {
public:
  bool multi = false; // extended selection
  bool sorted = false;

  int count() const { return static_cast<int>(items_.size()); }
  const ListItem* item(int i) const { return valid(i) ? &items_[static_cast<size_t>(i)] : nullptr; }
  bool valid(int i) const { return i >= 0 && i < count(); }

  // Where a new text goes: the end, or its place among sorted items
  // (compared without case, equal texts after the ones already there).
  int addPosition(const std::string& text) const;
  // Inserts at `at` (-1: the end); the index, or -1 when `at` is beyond the end.
  int insert(int at, const std::string& text);
  // Removes one item; false when there is none at `at`.
  bool remove(int at);
  void clear();
  bool setData(int at, std::uintptr_t data);

  // The first item from `after` + 1 on (wrapping round) whose text begins
  // with `prefix`, or equals it when `exact`, compared without case; -1.
  int find(int after, const std::string& prefix, bool exact) const;

  // The single selection (-1: none).
  int current() const;
  // Single: selects `at` alone (-1 clears). Moves the caret there.
  void selectOnly(int at);
  // Sets one item's selection (multi) or every item's with -1.
  void setSelected(int at, bool on);
  // Multi: selects from the anchor to `to`, leaving the rest alone unless `clearOthers`.
  void selectRange(int from, int to, bool on, bool clearOthers);
  int selectedCount() const;
  std::vector<int> selection() const;

  int caret = 0;
  int anchor = 0;
  int top = 0;

  // Keeps caret, anchor and top inside the items.
  void clamp(int visibleRows);
  // Moves `top` so that `i` shows among `visibleRows` rows.
  void ensureVisible(int i, int visibleRows);

private:
  std::vector<ListItem> items_;
};

} // namespace bvctl

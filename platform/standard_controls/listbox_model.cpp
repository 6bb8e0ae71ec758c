/*
 * Keeps a list's items with their selection flags, and three indexes into them: caret, anchor and
 * the first visible row. Inserting and removing shift indexes along with their items, while the
 * selection calls set flags and, in selectOnly, move caret and anchor too. Nothing here draws or
 * notifies. The caller passes in the number of visible rows and should call clamp after edits,
 * which brings all three indexes back into range.
 */
#include "platform/standard_controls/listbox_model.h"

#include <algorithm>
#include <cctype>

namespace bvctl {
namespace {

// When one text begins the other, the shorter sorts first: "ab" before "abc".
int compareNoCase(const std::string& a, const std::string& b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    int x = std::tolower(static_cast<unsigned char>(a[i])),
        y = std::tolower(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool beginsNoCase(const std::string& text, const std::string& prefix) {
  if (prefix.size() > text.size()) return false;
  return compareNoCase(text.substr(0, prefix.size()), prefix) == 0;
}

} // namespace

int ListModel::addPosition(const std::string& text) const {
  if (!sorted) return count();
  int i = 0;
  // Equal texts are passed over, so a new item goes after its equals: "B" added to {"a", "b"} goes
  // to 2.
  while (i < count() && compareNoCase(items_[static_cast<size_t>(i)].text, text) <= 0)
    ++i;
  return i;
}

int ListModel::insert(int at, const std::string& text) {
  if (at < 0) at = count();
  if (at > count()) return -1;
  ListItem it;
  it.text = text;
  items_.insert(items_.begin() + at, it);
  // Indexes at or after the new item move down with their items.
  if (caret >= at && count() > 1) ++caret;
  // The count already includes the new item, so the test fails only for the first one, whose caret
  // and anchor stay at 0.
  if (anchor >= at && count() > 1) ++anchor;
  return at;
}

bool ListModel::remove(int at) {
  if (!valid(at)) return false;
  items_.erase(items_.begin() + at);
  if (caret > at) --caret;
  if (anchor > at) --anchor;
  if (top > at) --top;
  // An index on the removed item now names the one after it. Only removing the last item needs
  // this step back: of 3 items, removing 2 moves the caret from 2 to 1.
  if (caret >= count()) caret = std::max(0, count() - 1);
  if (anchor >= count()) anchor = std::max(0, count() - 1);
  return true;
}

void ListModel::clear() {
  items_.clear();
  caret = anchor = top = 0;
}

bool ListModel::setData(int at, std::uintptr_t data) {
  if (!valid(at)) return false;
  items_[static_cast<size_t>(at)].data = data;
  return true;
}

int ListModel::find(int after, const std::string& prefix, bool exact) const {
  int n = count();
  if (n == 0) return -1;
  // With 4 items and after 2, the order is 3, 0, 1, 2, so the starting item is tried last.
  int start = (after < 0 || after >= n) ? 0 : after + 1;
  for (int k = 0; k < n; ++k) {
    const std::string& t = items_[static_cast<size_t>((start + k) % n)].text;
    if (exact ? compareNoCase(t, prefix) == 0 : beginsNoCase(t, prefix)) return (start + k) % n;
  }
  return -1;
}

int ListModel::current() const {
  for (int i = 0; i < count(); ++i)
    if (items_[static_cast<size_t>(i)].selected) return i;
  return -1;
}

void ListModel::selectOnly(int at) {
  for (ListItem& it : items_)
    it.selected = false;
  // An invalid index leaves nothing selected and keeps caret and anchor.
  if (valid(at)) {
    items_[static_cast<size_t>(at)].selected = true;
    caret = anchor = at;
  }
}

void ListModel::setSelected(int at, bool on) {
  if (at < 0) {
    for (ListItem& it : items_)
      it.selected = on;
    return;
  }
  if (valid(at)) items_[static_cast<size_t>(at)].selected = on;
}

void ListModel::selectRange(int from, int to, bool on, bool clearOthers) {
  if (clearOthers)
    for (ListItem& it : items_)
      it.selected = false;
  // The ends may come in either order. In an empty list hi is -1 and the loop doesn't run.
  int lo = std::max(0, std::min(from, to)), hi = std::min(count() - 1, std::max(from, to));
  for (int i = lo; i <= hi; ++i)
    items_[static_cast<size_t>(i)].selected = on;
}

int ListModel::selectedCount() const {
  return static_cast<int>(
      std::count_if(items_.begin(), items_.end(), [](const ListItem& it) { return it.selected; }));
}

std::vector<int> ListModel::selection() const {
  std::vector<int> out;
  for (int i = 0; i < count(); ++i)
    if (items_[static_cast<size_t>(i)].selected) out.push_back(i);
  return out;
}

void ListModel::clamp(int visibleRows) {
  int n = count();
  caret = std::clamp(caret, 0, std::max(0, n - 1));
  anchor = std::clamp(anchor, 0, std::max(0, n - 1));
  // 10 items in 4 rows allow a top of at most 6; a list that fits whole stays at 0.
  int lastTop = std::max(0, n - std::max(1, visibleRows));
  top = std::clamp(top, 0, lastTop);
}

void ListModel::ensureVisible(int i, int visibleRows) {
  if (!valid(i)) return;
  int rows = std::max(1, visibleRows);
  // Scrolls as little as needed: with top 3 and 4 rows, item 8 gives top 5, showing 5..8.
  if (i < top)
    top = i;
  else if (i >= top + rows)
    top = i - rows + 1;
  clamp(visibleRows);
}

} // namespace bvctl

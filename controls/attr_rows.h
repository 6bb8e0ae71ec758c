// A control's own attributes as a table of rows, one per name, each with its
// setter and getter over the control's record, in place of a chain of name
// comparisons. A setter returns whether the control must be drawn again; a
// null setter or getter leaves that side to the toolkit's default method.
#pragma once

#include <cstddef>
#include <cstring>

template <class Record> struct CtlAttrRow {
  const char* name;
  bool (*set)(Record*, const char* value);
  const char* (*get)(Record*);
};

// The row named `name`, or null.
template <class Record, std::size_t N>
const CtlAttrRow<Record>* ctlAttrRow(const CtlAttrRow<Record> (&rows)[N], const char* name) {
  for (const CtlAttrRow<Record>& row : rows)
    if (std::strcmp(row.name, name) == 0) return &row;
  return nullptr;
}

// "NO" is false, every other value true, as the toolkit reads switches.
inline bool ctlYes(const char* value) {
  return std::strcmp(value, "NO") != 0;
}
inline const char* ctlYesNo(bool on) {
  return on ? "YES" : "NO";
}

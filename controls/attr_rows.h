// A control's own attributes as a table of rows, one per name (or per family
// of numbered names), each with its setter and getter over the control's
// record, in place of a chain of name comparisons. A setter returns whether
// the control must be drawn again; a null setter or getter leaves that side
// to the toolkit's default method. A row may carry the name's default and
// flags the control's own dispatch reads (0 for none).
#pragma once

#include <cstddef>
#include <cstring>

template <class Record> struct CtlAttrRow {
  const char* name;
  bool (*set)(Record*, const char* value);
  const char* (*get)(Record*);
  const char* byDefault = nullptr; // what the name reads while nothing set it
  unsigned flags = 0;
};

// The row named `name`, or null.
template <class Record, std::size_t N>
const CtlAttrRow<Record>* ctlAttrRow(const CtlAttrRow<Record> (&rows)[N], const char* name) {
  // The first letter settles most rows without a call.
  for (const CtlAttrRow<Record>& row : rows)
    if (row.name[0] == name[0] && std::strcmp(row.name, name) == 0) return &row;
  return nullptr;
}

// A family of attributes that name one item of the control by what follows
// the prefix, as "NAME12" for item 12; the rest of the name (maybe empty;
// the tail of the name itself, not a copy) goes to the setter and the
// getter, which read it as they need.
template <class Record> struct CtlAttrFamily {
  const char* prefix;
  bool (*set)(Record*, const char* rest, const char* value);
  const char* (*get)(Record*, const char* rest);
  unsigned flags = 0;
};

// The first family whose prefix `name` begins with, or null. Where one
// prefix begins another ("IMAGEEXPANDED", "IMAGE") the longer is listed first.
template <class Record, std::size_t N>
const CtlAttrFamily<Record>* ctlAttrFamily(const CtlAttrFamily<Record> (&rows)[N],
                                           const char* name) {
  for (const CtlAttrFamily<Record>& row : rows)
    if (row.prefix[0] == name[0] && std::strncmp(name, row.prefix, std::strlen(row.prefix)) == 0)
      return &row;
  return nullptr;
}

// "NO" is false, every other value true, as the toolkit reads switches.
inline bool ctlYes(const char* value) {
  return std::strcmp(value, "NO") != 0;
}
inline const char* ctlYesNo(bool on) {
  return on ? "YES" : "NO";
}

// Storing and reading attributes. Reading takes the first answer of: the
// class's or driver's live value, the element's own table, for inheritable
// names the ancestors' tables, and the class's or driver's default.
#include "toolkit/vok_attributes.h"

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "toolkit/vok_class.h"
#include "toolkit/vok_element.h"
#include "toolkit/vok_hash.h"

namespace {

// A formatted value is held to 32767 bytes and a listing to 10239, each with one more byte for the
// terminator.
constexpr size_t kFormatBufferSize = 32768;
constexpr size_t kListingBufferSize = 10240;

// Both buffers start empty, are allocated on first use and are then shared by calls for every
// element, so a later call overwrites the earlier text. vokAttributeBuffersFree releases them.
char* formatBuffer = nullptr;
char* listingBuffer = nullptr;

// The own values the element record keeps beside its table, taken from
// the entry that holds the name after every change of them (NULL: absent).
void keepOwnCopies(VokElement* element, const char* name, size_t length,
                   const VokHashEntry* entry) {
  // Both names kept here have five letters, so one length test turns away most other names before
  // any comparison. The match is case-sensitive. The pointer comes from the table's entry, not
  // from the caller, so where the table holds its own copy the field points at that copy.
  if (length != 5) return;
  const char* value = entry ? static_cast<const char*>(entry->value) : nullptr;
  if (memcmp(name, "HFONT", 5) == 0)
    element->ownFont = value;
  else if (memcmp(name, "TITLE", 5) == 0)
    element->ownTitle = value;
}

// The common path for storing and removing. A NULL value removes the entry, after which a read
// falls through to the ancestors or the default. The name is hashed once here, and entry stays
// NULL after a removal, which makes keepOwnCopies clear the matching field.
void store(VokElement* element, const char* name, const void* value, int copy) {
  vokLayoutNoteStore(element, name);
  size_t length;
  const uint32_t hash = vokTextHashLength(name, &length);
  const VokHashEntry* entry = nullptr;
  if (value) {
    entry = vokTableSetKnown(element->attributes, name, length, hash, value, copy);
  } else {
    vokTableRemove(element->attributes, name);
  }
  keepOwnCopies(element, name, length, entry);
}

// The value is stored before the class or driver hears of it, so a set method that reads the
// attribute back finds the new value.
void setAndDispatch(VokElement* element, const char* name, const char* value, int copy) {
  if (!element || !name) return;
  store(element, name, value, copy);
  // A declined value is taken out again, but only when the element has a native object; without
  // one it stays in the table. The removal goes through store, so a refused TITLE also clears
  // ownTitle. A NULL value needs no second step, since its entry is already gone.
  if (!vokCallSetAttr(element, name, value) && element->native && value)
    store(element, name, nullptr, 0);
}

// The element's own entry counts even for a name that does not inherit; vokIsInheritable is asked
// only after a miss and when there is a parent. Ancestors are read from their tables, so their
// live values and defaults play no part.
const char* inheritedFrom(VokElement* element, const char* name) {
  // The name is hashed and measured once for the element and its ancestors.
  size_t length;
  const uint32_t hash = vokTextHashLength(name, &length);
  if (const char* own =
          static_cast<const char*>(vokTableGetKnown(element->attributes, name, length, hash)))
    return own;
  if (!element->parent || !vokIsInheritable(name)) return nullptr;
  for (VokElement* e = element->parent; e; e = e->parent)
    if (const char* value =
            static_cast<const char*>(vokTableGetKnown(e->attributes, name, length, hash)))
      return value;
  return nullptr;
}

// Names compare in ASCII case only: what the C locale's toupper does,
// without a call per letter.
inline unsigned char asciiUpper(unsigned char c) {
  return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - ('a' - 'A')) : c;
}
inline unsigned char asciiLower(unsigned char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

} // namespace

// Look-up for callers that already know the name's hash and whether it inherits. Both are taken on
// trust: the hash must be the one the table uses for this exact name. Live values and defaults are
// not consulted.
const char* vokGetStoredHashed(VokElement* element, const char* name, uint32_t hash,
                               int inheritable) {
  if (const char* own =
          static_cast<const char*>(vokTableGetHashed(element->attributes, name, hash)))
    return own;
  if (!inheritable) return nullptr;
  for (VokElement* e = element->parent; e; e = e->parent)
    if (const char* value = static_cast<const char*>(vokTableGetHashed(e->attributes, name, hash)))
      return value;
  return nullptr;
}

namespace {

// Text after the number is ignored: "12px" gives 12.
bool startsWithNumber(const char* text, int* value) {
  return vokParseInt(text, value, nullptr);
}

} // namespace

// strtol rather than sscanf: out-of-range numbers in outside text are
// clamped instead of being undefined.
bool vokParseInt(const char* text, int* value, const char** end) {
  return vokParseIntBase(text, 10, value, end);
}

// Leading white space and a sign are accepted. Without digits the result is false and neither
// value nor end is written. Otherwise end points at the first character not used: "12x34" in base
// 10 gives 12 and stops at the x. text must not be NULL.
bool vokParseIntBase(const char* text, int base, int* value, const char** end) {
  char* stop = nullptr;
  errno = 0;
  long n = strtol(text, &stop, base);
  if (stop == text) return false;
  // Where long is wider than int, strtol can return more than an int holds; "3000000000" becomes
  // 2147483647 here instead of changing in the cast.
  if (n > INT_MAX) n = INT_MAX;
  if (n < INT_MIN) n = INT_MIN;
  *value = static_cast<int>(n);
  if (end) *end = stop;
  return true;
}

bool vokParseUnsigned(const char* text, unsigned* value, const char** end) {
  char* stop = nullptr;
  // strtoul sets errno on overflow but does not clear it, so an old ERANGE would otherwise pass
  // for an overflow of this number.
  errno = 0;
  unsigned long n = strtoul(text, &stop, 10);
  if (stop == text) return false;
  // strtoul has already wrapped a negative number; beyond 32 bits, clamp.
  bool negative = false;
  // The sign is looked for only in the part strtoul used. It keeps wrapped negatives out of the
  // clamp: "-2" gives 4294967294, where clamping would make it 4294967295 on a 64-bit long.
  for (const char* p = text; p < stop; p++)
    if (*p == '-') negative = true;
  if (!negative && (errno == ERANGE || n > UINT_MAX)) n = UINT_MAX;
  *value = static_cast<unsigned>(n);
  if (end) *end = stop;
  return true;
}

// Two NULLs are equal, and NULL sorts before any text. Letters are folded to lower case, so an
// underscore (95) sorts before them (from 97), and bytes above 127 sort after all ASCII.
int VokCompareNoCase(const char* a, const char* b) {
  if (a == b) return 0;
  if (!a) return -1;
  if (!b) return 1;
  for (;; a++, b++) {
    int ca = asciiLower(static_cast<unsigned char>(*a));
    int cb = asciiLower(static_cast<unsigned char>(*b));
    if (ca != cb) return ca < cb ? -1 : 1;
    if (ca == 0) return 0;
  }
}

// Returns 0 for the few names that belong to one element alone and 1 for everything else, NULL and
// the empty name included. Case does not matter.
int vokIsInheritable(const char* name) {
  if (!name) return 1;
  // Read on every inherited look-up and every set: the first letter decides
  // most names, the rest is compared only against the one name it can be.
  const auto* p = reinterpret_cast<const unsigned char*>(name);
  const char* rest;
  switch (asciiUpper(p[0])) {
  case 'X':
  case 'Y': rest = ""; break;
  case 'S': rest = "IZE"; break;
  case 'R': rest = "ASTERSIZE"; break;
  case 'V': rest = "ALUE"; break;
  case 'T': rest = "ITLE"; break;
  case 'A': rest = "LIGNMENT"; break;
  default: return 1;
  }
  // The first letter is already matched, so the walk starts at the second. "size" matches IZE and
  // then both terminators, giving 0; "SIZES" meets S against the terminator and gives 1. Any
  // mismatch returns at once, so neither pointer runs past its end.
  for (p++;; p++, rest++) {
    if (asciiUpper(*p) != static_cast<unsigned char>(*rest)) return 1;
    if (!*p) return 0;
  }
}

// Values under these names are handles or addresses, not text, and must not be read as strings.
// VokGetAllAttributes asks here before it prints a value. The comparison is case-sensitive.
int vokIsPointerAttribute(const char* name) {
  if (!name) return 0;
  static const char* const pointers[8] = {"CONID",
                                          "WID",
                                          "HFONT",
                                          "NATIVEPARENT",
                                          "PREVIEWDC",
                                          "HINSTANCE",
                                          "voklua_object_table",
                                          "lua5_state_context"};
  for (const char* p : pointers)
    if (strcmp(name, p) == 0) return 1;
  return 0;
}

// ---- Setting ----

void VokSetAttribute(VokElement* element, const char* name, const char* value) {
  setAndDispatch(element, name, value, 0);
}

void VokSetAttributeCopy(VokElement* element, const char* name, const char* value) {
  setAndDispatch(element, name, value, 1);
}

// Stores without telling the class or driver, so nothing acts on the value and nothing can decline
// it.
void VokSetAttributeRaw(VokElement* element, const char* name, const void* value) {
  if (element && name) store(element, name, value, 0);
}

// Replaces the font entry in place when there is one, bypassing store; that is why the layout call
// above the look-up and the ownFont assignment at the end are made here. A NULL font is ignored,
// so this call cannot remove the attribute.
void vokStoreFontHandle(VokElement* element, const char* font) {
  if (!element || !font) return;
  constexpr uint32_t kHash = vokTextHashOf("HFONT");
  // A new font changes measures: remembered layouts do not stand.
  vokLayoutChanged();
  VokHashEntry* entry = vokTableFindHashed(element->attributes, "HFONT", kHash);
  if (!entry) {
    store(element, "HFONT", font, 0);
    return;
  }
  // With an unchanged pointer nothing is freed, as the entry would then point at released memory.
  // A replaced text is freed only if the table owned it, and the new handle is marked as not owned
  // so that the table does not free it.
  if (entry->value != font) {
    if (entry->owned) free(entry->value);
    entry->value = const_cast<char*>(font);
    entry->owned = 0;
  }
  element->ownFont = font;
}

void VokSetAttributeRawCopy(VokElement* element, const char* name, const char* value) {
  if (element && name) store(element, name, value, 1);
}

// Returns the length stored, at most 32767. It is 0 on failure, but also for an empty result,
// which is stored all the same.
int VokSetAttributeFormat(VokElement* element, const char* name, const char* format, ...) {
  if (!element || !name || !format) return 0;
  if (!formatBuffer) {
    formatBuffer = static_cast<char*>(malloc(kFormatBufferSize));
    if (!formatBuffer) return 0;
  }
  va_list args;
  va_start(args, format);
  int n = vsnprintf(formatBuffer, kFormatBufferSize, format, args);
  va_end(args);
  if (n < 0) return 0;
  // A longer text is cut at the end of the buffer.
  if (static_cast<size_t>(n) >= kFormatBufferSize) n = static_cast<int>(kFormatBufferSize - 1);
  // The copying setter is needed because the next formatted call overwrites the buffer.
  VokSetAttributeCopy(element, name, formatBuffer);
  return n;
}

VokElement* VokSetAttributes(VokElement* element, const char* text) {
  if (element && text) vokParseAttributeList(element, text);
  return element;
}

// ---- Reading ----

const char* VokGetAttribute(VokElement* element, const char* name) {
  if (!element || !name) return nullptr;
  // A live value hides the stored one, so the answer can differ from what was last set. It may lie
  // in a buffer of the class or driver that a later read reuses; copy it to keep it.
  if (const char* live = vokCallGetAttr(element, name)) return live;
  if (const char* stored = inheritedFrom(element, name)) return stored;
  return vokCallGetDefaultAttr(element, name);
}

const char* VokGetAttributeInherited(VokElement* element, const char* name) {
  if (!element || !name) return nullptr;
  return inheritedFrom(element, name);
}

// Looks in the element's own table alone, which tells a value set here from one that is live,
// inherited or a default.
const char* VokGetAttributeLocal(VokElement* element, const char* name) {
  if (!element || !name) return nullptr;
  return static_cast<const char*>(vokTableGet(element->attributes, name));
}

int vokParseYesNo(const char* text) {
  if (!text) return -1;
  if (VokCompareNoCase(text, "YES") == 0 || VokCompareNoCase(text, "ON") == 0) return 1;
  if (VokCompareNoCase(text, "NO") == 0 || VokCompareNoCase(text, "OFF") == 0) return 0;
  return -1;
}

int vokIsExactlyYes(const char* text) {
  return text && strcmp(text, "YES") == 0;
}

int vokIsYesOrOnExactly(const char* text) {
  return text && (strcmp(text, "YES") == 0 || strcmp(text, "ON") == 0);
}

int vokIsOnAnyCase(const char* text) {
  return text && VokCompareNoCase(text, "ON") == 0;
}

// Three results: an absent or unrecognised value gives -1, which counts as true in a plain if, so
// compare with 1.
int VokGetAttributeBool(VokElement* element, const char* name) {
  return vokParseYesNo(VokGetAttribute(element, name));
}

int VokGetAttributeInt(VokElement* element, const char* name) {
  const char* value = VokGetAttribute(element, name);
  if (!value) return 0;
  int number;
  // A leading number wins; the words for on are tried only when there is none. They must be in
  // capitals here, so "yes" gives 0 although VokGetAttributeBool gives 1 for it.
  if (startsWithNumber(value, &number)) return number;
  return vokIsYesOrOnExactly(value) ? 1 : 0;
}

// Takes a leading number and ignores the rest; absent or unreadable text gives 0. The decimal
// point follows the C locale in force.
float VokGetAttributeFloat(VokElement* element, const char* name) {
  const char* value = VokGetAttribute(element, name);
  float number;
  if (!value || sscanf(value, "%f", &number) != 1) return 0.0f;
  return number;
}

int VokGetAttributeSecondInt(VokElement* element, const char* name) {
  const char* value = VokGetAttribute(element, name);
  int first, second;
  const char* rest = nullptr;
  // "640x480" reads 640, stops at the x and returns 480. The x must be small and follow the first
  // number directly, so "640 x 480" gives 0. Reading in base 10 matters: "0x10" is 0 and then 10,
  // not one hexadecimal number.
  if (!value || !vokParseInt(value, &first, &rest) || *rest != 'x') return 0;
  return vokParseInt(rest + 1, &second, nullptr) ? second : 0;
}

int VokParseColor(const char* text, unsigned* r, unsigned* g, unsigned* b) {
  if (!text) return 0;
  unsigned red, green, blue;
  const char* p = text;
  // Each call moves p past the number it read, so "255 128 0" fills all three. Locals take the
  // parts, and the caller's values stay untouched when a later part fails. Parts are not limited
  // to 255.
  if (vokParseUnsigned(p, &red, &p) && vokParseUnsigned(p, &green, &p) &&
      vokParseUnsigned(p, &blue, &p)) {
    if (r) *r = red;
    if (g) *g = green;
    if (b) *b = blue;
    return 1;
  }
  // Text that is not three numbers is tried as the registered name of a colour element; other
  // kinds of element are refused.
  VokElement* color = VokFindByName(text);
  if (!color || color->type != vokTypeColor) return 0;
  if (r) *r = static_cast<unsigned>(VokGetAttributeInt(color, "255 0 0"));
  if (g) *g = static_cast<unsigned>(VokGetAttributeInt(color, "0 255 0"));
  if (b) *b = static_cast<unsigned>(VokGetAttributeInt(color, "0 0 255"));
  return 1;
}

int VokGetAttributeRgb(VokElement* element, const char* name, unsigned* r, unsigned* g,
                       unsigned* b) {
  return VokParseColor(VokGetAttribute(element, name), r, g, b);
}

// Works on a bare table, so there is no inheritance, live value or default; a missing or
// non-numeric entry counts as 0.
int vokImageWidth(VokHashTable* table) {
  const char* value = static_cast<const char*>(vokTableGet(table, "WIDTH"));
  int n;
  return value && startsWithNumber(value, &n) ? n : 0;
}

int vokImageHeight(VokHashTable* table) {
  const char* value = static_cast<const char*>(vokTableGet(table, "HEIGHT"));
  int n;
  return value && startsWithNumber(value, &n) ? n : 0;
}

// Lists the names in the element's own table, but with the values VokGetAttribute gives, so a live
// value appears in place of the stored one. The result is the shared buffer, valid until the next
// listing.
const char* VokGetAllAttributes(VokElement* element) {
  if (!element) return nullptr;
  if (!listingBuffer) {
    listingBuffer = static_cast<char*>(malloc(kListingBufferSize));
    if (!listingBuffer) return nullptr;
  }
  listingBuffer[0] = '\0';
  // Names are copied first: a getter may touch the table and its cursor.
  VokHashTable* table = element->attributes;
  uint32_t count = table->entryCount;
  // calloc may return NULL for zero items, which would look like a lack of memory; hence at least
  // one slot.
  auto** keys = static_cast<char**>(calloc(count ? count : 1, sizeof(char*)));
  if (!keys) return listingBuffer;
  uint32_t n = 0;
  // n advances only when a name was copied, so a failed strdup drops that name and leaves no gap
  // in the array.
  for (const void* key = vokTableFirstKey(table); key && n < count; key = vokTableNextKey(table))
    if ((keys[n] = strdup(static_cast<const char*>(key)))) n++;
  size_t used = 0;
  char pointerText[32];
  for (uint32_t i = 0; i < n; i++) {
    const char* value = VokGetAttribute(element, keys[i]);
    if (value && vokIsPointerAttribute(keys[i])) {
      snprintf(pointerText, sizeof pointerText, "%p", static_cast<const void*>(value));
      value = pointerText;
    }
    if (!value) value = "";
    // Whole entries only: the listing stops at the first that does not fit.
    size_t need = (used ? 1 : 0) + strlen(keys[i]) + 3 + strlen(value);
    if (used + need >= kListingBufferSize) break;
    used += static_cast<size_t>(snprintf(listingBuffer + used, kListingBufferSize - used,
                                         "%s%s=\"%s\"", used ? "," : "", keys[i], value));
  }
  for (uint32_t i = 0; i < n; i++)
    free(keys[i]);
  free(keys);
  return listingBuffer;
}

// Ends the life of any listing still held by a caller. The pointers return to NULL, so a later
// call allocates again and a second free does nothing.
void vokAttributeBuffersFree(void) {
  free(formatBuffer);
  free(listingBuffer);
  formatBuffer = nullptr;
  listingBuffer = nullptr;
}

// The position of the walk is kept in the table, so an element has one walk at a time;
// VokGetAllAttributes on the same element moves it too.
const char* VokFirstAttributeName(VokElement* element) {
  if (!element) return nullptr;
  return static_cast<const char*>(vokTableFirstKey(element->attributes));
}

const char* VokNextAttributeName(VokElement* element) {
  if (!element) return nullptr;
  return static_cast<const char*>(vokTableNextKey(element->attributes));
}

int VokAttributeCount(VokElement* element) {
  if (!element || !element->attributes) return 0;
  return static_cast<int>(element->attributes->entryCount);
}

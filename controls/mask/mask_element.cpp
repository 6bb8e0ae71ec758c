// Input masks on elements: a pattern, or an integer or real range, kept in
// attributes of a text, an editable list or one matrix cell, and checked
// at every keystroke by the callback that takes the element's edit
// callback over. Texts of any length are checked (they live in strings,
// not in fixed buffers), numbers are read without overflow, and every
// compiled pattern is freed when it is replaced or when the library closes.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bivista/reason.h"
#include "controls/internal.h"
#include "controls/mask/mask.h"

namespace {

typedef int (*VokMatActionCb)(VokElement*, int, int, int, int, char*);

const char* const kMask = "vokmaskMASK";
const char* const kInternalMask = "vokmaskInternalMask";
const char* const kMachine = "vokmaskInternalMachine";
const char* const kType = "vokmaskTYPE";
const char* const kMin = "vokmaskMIN";
const char* const kMax = "vokmaskMAX";
const char* const kAutofill = "vokmaskAUTOFILL";
const char* const kCase = "vokmaskCASE";
const char* const kOldAction = "vokmaskInternalOldACTION";
const char* const kMatchCb = "vokmaskMATCH_CB";

// Every compiled pattern stored on an element; the attribute holds a bare
// pointer that the toolkit never frees.
std::vector<VokMaskNode*>& machines() {
  static std::vector<VokMaskNode*> all;
  return all;
}
void forget(VokMaskNode* m) {
  auto& all = machines();
  for (size_t i = 0; i < all.size(); i++)
    if (all[i] == m) {
      all[i] = all.back();
      all.pop_back();
      free(m);
      return;
    }
}

bool isMatrix(VokElement* e) {
  const char* c = VokClassNameOf(e);
  return c && strcmp(c, "matrix") == 0;
}

// A per-mask attribute's name: on a matrix followed by "lin:col".
struct Names {
  std::string suffix;
  explicit Names(VokElement* e, int lin, int col) {
    if (isMatrix(e)) suffix = std::to_string(lin) + ":" + std::to_string(col);
  }
  std::string operator()(const char* name) const { return name + suffix; }
};

const char* get(VokElement* e, const Names& n, const char* name) {
  return VokGetAttribute(e, n(name).c_str());
}
bool yes(VokElement* e, const Names& n, const char* name) {
  return vokIsExactlyYes(get(e, n, name));
}

void storeMachine(VokElement* e, const Names& n, VokMaskNode* m) {
  const std::string key = n(kMachine);
  auto* old = (VokMaskNode*)(void*)VokGetAttributeLocal(e, key.c_str());
  VokSetAttributeRaw(e, key.c_str(), m);
  if (old && old != m) forget(old);
  machines().push_back(m);
}

// The compiled pattern for the cell, compiled again when vokmaskMASK was
// changed; null when there is no mask or it does not compile.
const VokMaskNode* machineOf(VokElement* e, const Names& n) {
  const char* mask = get(e, n, kMask);
  if (!mask) return nullptr;
  const char* compiled = get(e, n, kInternalMask);
  if (compiled && strcmp(compiled, mask) == 0) {
    auto* m = (VokMaskNode*)(void*)get(e, n, kMachine);
    // A pattern freed by the library's close is compiled again.
    for (VokMaskNode* known : machines())
      if (known == m) return m;
  }
  VokMaskNode* m = nullptr;
  if (vokmaskCompile(mask, &m) != 0) return nullptr;
  const std::string text = mask; // the copy below may replace the value read
  VokSetAttributeRawCopy(e, n(kInternalMask).c_str(), text.c_str());
  storeMachine(e, n, m);
  return m;
}

// Reads an integer as "%d" would, held to the range of long long instead
// of overflowing; 0 when the text starts with no number.
long long readInt(const char* text) {
  errno = 0;
  long long v = strtoll(text, nullptr, 10);
  return v;
}
float readFloat(const char* text) {
  return strtof(text, nullptr);
}

// ---- Checks ----

struct Edit {
  std::string text;
  int caret = 0; // the caret after autofill, 0 when autofill added nothing
  bool complete = false;
};

int match(const std::string& text, const VokMaskNode* m, bool autofill, bool casei,
          std::string* completion) {
  char place[VOKMASK_COMPLETION_SIZE];
  place[0] = '\0';
  int r =
      vokmaskMatch(text.c_str(), m, 0, nullptr, nullptr, autofill ? place : nullptr, casei ? 1 : 0);
  if (completion) *completion = autofill ? place : "";
  return r;
}

int commonCheck(VokElement* e, const Names& n, int key, int editing, Edit* edit) {
  const VokMaskNode* m = machineOf(e, n);
  if (!m) return VOK_DEFAULT;
  bool autofill = yes(e, n, kAutofill);
  const bool casei = yes(e, n, kCase);
  int previous = 0, p = 0;
  const char* before = editing ? VokGetAttribute(e, "VALUE") : nullptr;
  std::string old = before ? before : "";
  if (before) {
    previous = (int)old.size();
    int s1 = 0, s2 = 0;
    const char* sel = VokGetAttribute(e, "SELECTION");
    p = sel && sscanf(sel, "%d:%d", &s1, &s2) == 2 ? s2 - 1 : 0;
    if (p < 0) p = 0;
    if (p > previous) p = previous;
  }
  if ((key == K_BS && p == previous) || (key == K_DEL && p == previous - 1)) autofill = false;
  const int length = (int)edit->text.size();
  std::string completion;
  int r = match(edit->text, m, autofill, casei, &completion);
  if (r == VOKMASK_PARTIAL || r == length) {
    edit->complete = r != VOKMASK_PARTIAL;
    if (autofill && !completion.empty()) {
      edit->text += completion;
      edit->caret = (int)edit->text.size();
    }
    return VOK_DEFAULT;
  }
  if (!autofill || p == previous) return VOK_IGNORE;
  // Retry: what came before the edit and what it inserted, completed, then
  // the rest of the previous text after it.
  const std::string tail = old.substr((size_t)p);
  const int keep = length - (previous - p);
  if (keep < 0) return VOK_IGNORE;
  std::string head = edit->text.substr(0, (size_t)keep);
  r = match(head, m, true, casei, &completion);
  if ((r != VOKMASK_PARTIAL && r != (int)head.size()) || completion.empty()) return VOK_IGNORE;
  head += completion;
  const int caret = (int)head.size();
  std::string whole = head + tail;
  r = match(whole, m, true, casei, &completion);
  if (r != VOKMASK_PARTIAL && r != (int)whole.size()) return VOK_IGNORE;
  edit->complete = r != VOKMASK_PARTIAL;
  edit->caret = caret;
  edit->text = whole;
  if (!completion.empty()) {
    edit->text += completion;
    edit->caret = (int)edit->text.size();
  }
  return VOK_DEFAULT;
}

bool withinInt(VokElement* e, const Names& n, long long v) {
  const char* lo = get(e, n, kMin);
  const char* hi = get(e, n, kMax);
  return !(lo && v < readInt(lo)) && !(hi && v > readInt(hi));
}
bool withinFloat(VokElement* e, const Names& n, float v) {
  const char* lo = get(e, n, kMin);
  const char* hi = get(e, n, kMax);
  return !(lo && v < readFloat(lo)) && !(hi && v > readFloat(hi));
}

// A text being typed into a number field: its sign, its integer digits and,
// after a point, its fraction digits.
struct NumberText {
  bool negative = false, point = false;
  std::string whole, fraction;
};

bool splitNumber(const std::string& text, NumberText* out) {
  size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) out->negative = text[i++] == '-';
  for (; i < text.size() && isdigit((unsigned char)text[i]); ++i)
    out->whole += text[i];
  if (i < text.size() && text[i] == '.') {
    out->point = true;
    for (++i; i < text.size() && isdigit((unsigned char)text[i]); ++i)
      out->fraction += text[i];
  }
  return i == text.size();
}

// Whether typing on can still give a value within [lo, hi]: the field is
// filled one character at a time, so "5" must be let through on the way to
// "50" when the range is 10 to 99. Each interval holds the magnitudes that
// the text reaches with k more digits before the point (and any fraction).
bool reachable(const std::string& text, double lo, double hi, bool real) {
  NumberText t;
  if (!splitNumber(text, &t) || t.whole.size() > 15) return false;
  const double limit = std::max(std::fabs(lo), std::fabs(hi));
  const double whole = t.whole.empty() ? 0 : strtod(t.whole.c_str(), nullptr);
  auto meets = [&](double a, double b) { // magnitudes a to b
    return t.negative ? !(-b > hi || -a < lo) : !(b < lo || a > hi);
  };
  if (t.point) {
    const double step = pow(10.0, -(double)t.fraction.size());
    const double a = strtod((t.whole + "." + t.fraction).c_str(), nullptr);
    return meets(a, std::nextafter(a + step, 0.0));
  }
  for (double p = t.whole.empty() ? 10 : 1;; p *= 10) {
    const double a = whole * p;
    const double b = real ? std::nextafter(a + p, 0.0) : a + p - 1;
    if (meets(a, b)) return true;
    if (a > limit || p > 1e18) return false;
  }
}

int check(VokElement* e, const Names& n, int key, int editing, Edit* edit) {
  const char* type = get(e, n, kType);
  const char t = type ? type[0] : '\0';
  int r = commonCheck(e, n, key, editing, edit);
  if (r != VOK_DEFAULT) return r;
  if (t == 'I' || t == 'F') {
    const char* text = edit->text.c_str();
    if (t == 'I' ? withinInt(e, n, readInt(text)) : withinFloat(e, n, readFloat(text)))
      return VOK_DEFAULT;
    // Out of range as it stands: not complete, but kept while it can
    // still become a value within the limits.
    edit->complete = false;
    const char* lo = get(e, n, kMin);
    const char* hi = get(e, n, kMax);
    const double low = !lo ? -HUGE_VAL : t == 'I' ? (double)readInt(lo) : (double)readFloat(lo);
    const double high = !hi ? HUGE_VAL : t == 'I' ? (double)readInt(hi) : (double)readFloat(hi);
    return reachable(edit->text, low, high, t == 'F') ? VOK_DEFAULT : VOK_IGNORE;
  }
  if (edit->caret) {
    VokSetAttributeCopy(e, "VALUE", edit->text.c_str());
    char caret[16];
    snprintf(caret, sizeof caret, "%d", edit->caret + 1);
    VokSetAttributeCopy(e, "CARET", caret);
  }
  return VOK_DEFAULT;
}

int matAction(VokElement* e, int key, int lin, int col, int editing, char* text) {
  if (!text) return VOK_DEFAULT;
  const Names n(e, lin, col);
  Edit edit;
  edit.text = text;
  int r = check(e, n, key, editing, &edit);
  if (r != VOK_DEFAULT) return r;
  if (auto old = (VokFunction)(void*)VokGetAttributeLocal(e, kOldAction)) {
    std::string working = edit.text;
    if (isMatrix(e))
      r = vokFnAs<VokMatActionCb>(old)(e, key, lin, col, editing, working.data());
    else
      r = vokFnAs<VokTextCb>(old)(e, key, working.data());
  }
  if (r == VOK_DEFAULT && edit.complete) {
    const char* name = VokGetAttribute(e, kMatchCb);
    if (VokFunction f = name ? VokFindFunction(name) : nullptr) vokFnAs<VokElementCb>(f)(e);
  }
  return r;
}

int action(VokElement* e, int key, char* text) {
  return matAction(e, key, 0, 0, 1, text);
}

// Puts the pattern on the element's cell: 1, or 0 with the reason (the
// compiler's, with the place in the pattern, for one that does not compile).
int attach(VokElement* e, const char* pattern, int autofill, int casei, int lin, int col) {
  bvReasonClear(BV_REASON_CONTROLS);
  if (!e) return bvFail(BV_REASON_CONTROLS, 0, "no element for the mask");
  if (!pattern) return bvFail(BV_REASON_CONTROLS, 0, "no mask");
  VokMaskNode* m = nullptr;
  if (vokmaskCompile(pattern, &m) != 0) return 0;
  const std::string text = pattern; // the stores below may replace the caller's text
  const bool matrix = isMatrix(e);
  const char* attribute = matrix                                ? "VOK_MATRIX_APP_ACTION"
                          : vokctlIs(VokClassNameOf(e), "list") ? "EDIT_CB"
                                                                : "ACTION";
  VokFunction own = VokFindFunction(matrix ? "vokmaskMATACTION" : "vokmaskACTION");
  const char* name = VokGetAttribute(e, attribute);
  VokFunction previous = name ? VokFindFunction(name) : nullptr;
  if (previous && previous != own) VokSetAttributeRaw(e, kOldAction, (void*)previous);
  VokSetAttribute(e, matrix ? "ACTION" : attribute, matrix ? "vokmaskMATACTION" : "vokmaskACTION");
  const Names n(e, lin, col);
  storeMachine(e, n, m);
  VokSetAttributeRawCopy(e, n(kInternalMask).c_str(), text.c_str());
  VokSetAttributeCopy(e, n(kMask).c_str(), text.c_str());
  VokSetAttribute(e, n(kType).c_str(), nullptr);
  VokSetAttribute(e, n(kAutofill).c_str(), autofill ? "YES" : nullptr);
  VokSetAttribute(e, n(kCase).c_str(), casei ? "YES" : nullptr);
  return 1;
}

int attachInt(VokElement* e, int autofill, int min, int max, int lin, int col) {
  if (!attach(e, min < 0 ? "[+/-]?/d+" : "/d+", autofill, 0, lin, col)) return 0;
  const Names n(e, lin, col);
  VokSetAttributeCopy(e, n(kMin).c_str(), std::to_string(min).c_str());
  VokSetAttributeCopy(e, n(kMax).c_str(), std::to_string(max).c_str());
  VokSetAttribute(e, n(kType).c_str(), "I");
  return 1;
}

int attachFloat(VokElement* e, int autofill, float min, float max, int lin, int col) {
  const char* pattern = min < 0.0f ? "[+/-]?(/d+/.?/d*|/./d+)" : "(/d+/.?/d*|/./d+)";
  if (!attach(e, pattern, autofill, 0, lin, col)) return 0;
  const Names n(e, lin, col);
  // Room for any float's "%f" text, however large.
  char text[64];
  snprintf(text, sizeof text, "%f", (double)min);
  VokSetAttributeCopy(e, n(kMin).c_str(), text);
  snprintf(text, sizeof text, "%f", (double)max);
  VokSetAttributeCopy(e, n(kMax).c_str(), text);
  VokSetAttribute(e, n(kType).c_str(), "F");
  return 1;
}

const char* valueOf(VokElement* e, int lin, int col) {
  if (!isMatrix(e)) return VokGetAttribute(e, "VALUE");
  char name[32];
  snprintf(name, sizeof name, "%d:%d", lin, col);
  return VokGetAttribute(e, name);
}

// 1 when the value passes the mask; 0 with the reason when it does not.
int checkValue(VokElement* e, int lin, int col) {
  bvReasonClear(BV_REASON_CONTROLS);
  if (!e) return 1;
  const Names n(e, lin, col);
  const VokMaskNode* m = machineOf(e, n);
  const char* value = valueOf(e, lin, col);
  if (!m || !value) return 1;
  const std::string text = value;
  if (match(text, m, false, yes(e, n, kCase), nullptr) != (int)text.size())
    return bvFail(BV_REASON_CONTROLS, 0, "the value does not match the mask");
  const char* type = get(e, n, kType);
  bool within = true;
  if (type && type[0] == 'F') within = withinFloat(e, n, readFloat(text.c_str()));
  if (type && type[0] == 'I') within = withinInt(e, n, readInt(text.c_str()));
  return within ? 1 : bvFail(BV_REASON_CONTROLS, 0, "the value is outside the mask's range");
}

// The value when it is set, not empty and passes the mask; else null with
// the reason.
const char* checkedValue(VokElement* e, int lin, int col) {
  if (!e) {
    bvFail(BV_REASON_CONTROLS, 0, "no element for the mask");
    return nullptr;
  }
  const char* v = valueOf(e, lin, col);
  if (!v || !*v) {
    bvFail(BV_REASON_CONTROLS, 0, "no value");
    return nullptr;
  }
  if (!checkValue(e, lin, col)) return nullptr;
  return valueOf(e, lin, col);
}

} // namespace

void vokmaskOpen(void) {
  vokctlRegister("vokmaskACTION", action);
  vokctlRegister("vokmaskMATACTION", matAction);
}

void vokmaskClose(void) {
  for (VokMaskNode* m : machines())
    free(m);
  machines().clear();
}

int VokMaskSet(VokElement* e, const char* mask, int autofill, int casei) {
  return attach(e, mask, autofill, casei, 0, 0);
}
int VokMaskMatSet(VokElement* e, const char* mask, int autofill, int casei, int lin, int col) {
  return attach(e, mask, autofill, casei, lin, col);
}
int VokMaskSetInt(VokElement* e, int autofill, int min, int max) {
  return attachInt(e, autofill, min, max, 0, 0);
}
int VokMaskMatSetInt(VokElement* e, int autofill, int min, int max, int lin, int col) {
  return attachInt(e, autofill, min, max, lin, col);
}
int VokMaskSetFloat(VokElement* e, int autofill, float min, float max) {
  return attachFloat(e, autofill, min, max, 0, 0);
}
int VokMaskMatSetFloat(VokElement* e, int autofill, float min, float max, int lin, int col) {
  return attachFloat(e, autofill, min, max, lin, col);
}
int VokMaskCheck(VokElement* e) {
  return checkValue(e, 0, 0);
}
int VokMaskMatCheck(VokElement* e, int lin, int col) {
  return checkValue(e, lin, col);
}
int VokMaskGet(VokElement* e, char* out) {
  const char* v = e ? VokGetAttribute(e, "VALUE") : nullptr;
  if (out) strcpy(out, v ? v : "");
  return checkValue(e, 0, 0);
}
int VokMaskMatGet(VokElement* e, char* out, int lin, int col) {
  const char* v = e ? valueOf(e, lin, col) : nullptr;
  if (out) strcpy(out, v ? v : "");
  return checkValue(e, lin, col);
}
int VokMaskGetDouble(VokElement* e, double* out) {
  return VokMaskMatGetDouble(e, out, 0, 0);
}
int VokMaskMatGetDouble(VokElement* e, double* out, int lin, int col) {
  *out = 0;
  const char* v = checkedValue(e, lin, col);
  if (!v) return 0;
  *out = strtod(v, nullptr);
  return 1;
}
int VokMaskGetFloat(VokElement* e, float* out) {
  return VokMaskMatGetFloat(e, out, 0, 0);
}
int VokMaskMatGetFloat(VokElement* e, float* out, int lin, int col) {
  *out = 0;
  const char* v = checkedValue(e, lin, col);
  if (!v) return 0;
  *out = strtof(v, nullptr);
  return 1;
}
int VokMaskGetInt(VokElement* e, int* out) {
  return VokMaskMatGetInt(e, out, 0, 0);
}
int VokMaskMatGetInt(VokElement* e, int* out, int lin, int col) {
  *out = 0;
  const char* v = checkedValue(e, lin, col);
  if (!v) return 0;
  const long long n = readInt(v);
  *out = n > 2147483647LL ? 2147483647 : n < -2147483647LL - 1 ? -2147483647 - 1 : (int)n;
  return 1;
}

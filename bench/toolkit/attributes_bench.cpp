// Attribute set and get and name look-up through the toolkit, each beside
// the same work written on std::unordered_map ("UnorderedMap"): what a
// toolkit built on the standard containers does for a set or a read of the
// element's attributes.
//
// - The element's own values: a map of exact-case names to the caller's
//   text (not copied, as a set stores it), ancestors walked for inherited
//   names.
// - The driver's table of names: found without regard to case (a folding
//   hash and equality), its setter called after every store (setter names
//   are then compared exactly), its getter asked before the stored value,
//   its default after it. The setters and getters do what the toolkit's do
//   for the element (an unshown one): most answer at once; FONT stores a
//   copy of the font under FONT and WINFONT; VISIBLE looks for the dialog
//   to show it in; FGCOLOR and FONT read their stored values.
// - Whether a name is inherited: the seven never-inherited names compared
//   without regard to case; an inherited name set is passed on to the
//   children without a value of their own.
//
// Ours remembers what its driver found for a name by the name's address
// (checked against the text there, so a reused buffer is looked up again):
// the literal names here always meet it; the peer searches its table of
// names every time, as a map's user does.
//
// "BareMap" is a floor: one exact-case map find, none of the above.
// Before timing, both sides' answers for every name are compared.
#include <benchmark/benchmark.h>

#include <strings.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "bench/bench_agree.h"
#include "toolkit/vok.h"

namespace {

const char* const kNames[] = {
    "TITLE", "ACTION", "BGCOLOR", "FGCOLOR", "SIZE",      "RASTERSIZE", "EXPAND",   "ALIGNMENT",
    "VALUE", "ACTIVE", "VISIBLE", "FONT",    "BUTTON_CB", "MOTION_CB",  "WHEEL_CB", "K_cF10"};
constexpr int kCount = sizeof kNames / sizeof kNames[0];

struct TextHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
template <typename V> using TextMap = std::unordered_map<std::string, V, TextHash, std::equal_to<>>;

// ---- The peer: the same toolkit work on std::unordered_map ----

inline unsigned char upper(unsigned char c) {
  return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 32) : c;
}

struct FoldHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const {
    size_t h = 14695981039346656037u;
    for (unsigned char c : s)
      h = (h ^ upper(c)) * 1099511628211u;
    return h;
  }
};
struct FoldEqual {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
  }
};
template <typename V> using FoldMap = std::unordered_map<std::string, V, FoldHash, FoldEqual>;

struct PeerElement {
  TextMap<const char*> values; // exact-case name -> the text set (or an owned copy's)
  TextMap<std::string> copies; // the texts a setter stored as copies
  PeerElement* parent = nullptr;
  std::vector<PeerElement*> children;
  void* native = nullptr; // nothing shown in these benchmarks
  bool dialog = false;
};

using PeerSetter = void (*)(PeerElement*, std::string_view, const char*);
using PeerGetter = const char* (*)(PeerElement*);

struct PeerRow {
  std::string name;
  PeerSetter setter = nullptr;
  PeerGetter getter = nullptr;
  const char* defaultText = nullptr;
  PeerGetter defaultFn = nullptr;
  bool settable = true;
};

struct PeerToolkit;
PeerToolkit& peer();

struct PeerToolkit {
  FoldMap<PeerRow> rows;
  std::unordered_set<std::string, FoldHash, FoldEqual> neverInherited{
      "SIZE", "RASTERSIZE", "X", "Y", "VALUE", "TITLE", "ALIGNMENT"};
  uint64_t layoutEpoch = 0;

  bool inheritable(std::string_view name) const { return !neverInherited.contains(name); }

  void store(PeerElement* e, std::string_view name, const char* value) {
    ++layoutEpoch; // a stored value may change the layout
    auto it = e->values.find(name);
    if (it != e->values.end())
      it->second = value;
    else
      e->values.emplace(std::string(name), value);
  }
  void storeCopy(PeerElement* e, std::string_view name, const char* value) {
    auto it = e->copies.find(name);
    if (it == e->copies.end()) it = e->copies.emplace(std::string(name), std::string()).first;
    it->second = value;
    store(e, name, it->second.c_str());
  }

  void apply(PeerElement* e, const PeerRow* row, std::string_view name, bool down,
             const char* value) {
    if (row && row->setter) row->setter(e, name, value);
    // (a name of digits alone would set a list item; there is no list here)
    if (!down) return;
    for (PeerElement* c : e->children)
      if (!c->values.contains(name)) apply(c, row, name, down, value);
  }

  void set(PeerElement* e, std::string_view name, const char* value) {
    store(e, name, value);
    auto it = rows.find(name);
    const PeerRow* row = it == rows.end() ? nullptr : &it->second;
    if (row && (!row->settable || row->name != name)) row = nullptr;
    const bool down = inheritable(name) && name != "VISIBLE";
    apply(e, row, name, down, value);
  }

  const char* stored(PeerElement* e, std::string_view name) const {
    auto it = e->values.find(name);
    if (it != e->values.end()) return it->second;
    if (!e->parent || !inheritable(name)) return nullptr;
    for (PeerElement* p = e->parent; p; p = p->parent) {
      auto at = p->values.find(name);
      if (at != p->values.end()) return at->second;
    }
    return nullptr;
  }

  const char* get(PeerElement* e, std::string_view name) const {
    auto it = rows.find(name);
    const PeerRow* row = it == rows.end() ? nullptr : &it->second;
    if (row && row->getter)
      if (const char* live = row->getter(e)) return live;
    if (const char* value = stored(e, name)) return value;
    if (!row) return nullptr;
    return row->defaultFn ? row->defaultFn(e) : row->defaultText;
  }

  PeerToolkit();
};

PeerToolkit& peer() {
  static PeerToolkit toolkit;
  return toolkit;
}

bool peerNo(const char* v) {
  return v && (strcasecmp(v, "NO") == 0 || strcasecmp(v, "OFF") == 0);
}

// What the toolkit's setters and getters do for an element that is not
// shown (no native object) and is of no control type.
void setNothingUnshown(PeerElement* e, std::string_view, const char*) {
  if (!e->native) return;
}
void setFont(PeerElement* e, std::string_view name, const char* value) {
  // The font is stored under both names, each a copy, when set on this
  // element (the toolkit's setter, for a font of no known family).
  if (value && e->values.contains(name)) {
    const std::string font = value;
    peer().storeCopy(e, "WINFONT", font.c_str());
    peer().storeCopy(e, "FONT", font.c_str());
  }
}
PeerElement* peerDialogOf(PeerElement* e) {
  while (e->parent)
    e = e->parent;
  return e->dialog ? e : nullptr;
}
void setVisible(PeerElement* e, std::string_view, const char* value) {
  if (peerNo(value)) {
    if (!peerDialogOf(e)) return;
  } else {
    for (PeerElement* p = e->parent; p; p = p->parent)
      if (peerNo(peer().get(p, "VISIBLE"))) return;
    const std::string shown = value ? value : "YES";
    if (!peerDialogOf(e)) return;
  }
}
const char* getNothingUnshown(PeerElement* e) {
  return e->native ? "" : nullptr;
}
const char* getFgColor(PeerElement* e) {
  if (const char* v = peer().stored(e, "FGCOLOR")) return v;
  return "0 0 0";
}
const char* getFont(PeerElement* e) {
  if (const char* v = peer().stored(e, "WINFONT")) return v;
  return e->native ? "MS Sans Serif::8" : nullptr;
}
const char* defaultNone(PeerElement*) {
  return nullptr;
}
const char* defaultExpandNo(PeerElement*) {
  return "NO";
}

PeerToolkit::PeerToolkit() {
  auto row = [this](const char* name, PeerSetter s, PeerGetter g, const char* text = nullptr,
                    PeerGetter fn = nullptr, bool settable = true) {
    rows.emplace(name, PeerRow{name, s, g, text, fn, settable});
  };
  row("ACTIVE", setNothingUnshown, getNothingUnshown, "YES");
  row("BGCOLOR", setNothingUnshown, nullptr, nullptr, defaultNone);
  row("FGCOLOR", setNothingUnshown, getFgColor);
  row("SIZE", setNothingUnshown, getNothingUnshown);
  row("RASTERSIZE", setNothingUnshown, getNothingUnshown);
  row("TITLE", setNothingUnshown, nullptr);
  row("VALUE", setNothingUnshown, getNothingUnshown);
  row("VISIBLE", setVisible, getNothingUnshown);
  row("FONT", setFont, getFont);
  row("WINFONT", setNothingUnshown, getFont);
  row("ALIGNMENT", setNothingUnshown, nullptr);
  row("EXPAND", nullptr, nullptr, nullptr, defaultExpandNo, false);
  // The rest of the driver's table, so that the look-ups search a table of
  // its size.
  for (const char* n :
       {"BORDER",    "CONID",       "CURSOR",      "MENU",         "POSX",      "POSY",
        "IMAGE",     "MASK",        "NC",          "APPEND",       "TIP",       "TABSIZE",
        "CARET",     "INSERT",      "ICON",        "SELECTEDTEXT", "SEPARATOR", "TOPMOST",
        "SELECTION", "READONLY",    "FULLSCREEN",  "BRINGFRONT",   "TRAYIMAGE", "TRAYTIP",
        "TRAY",      "HIDETASKBAR", "SHOWDROPDOWN"})
    row(n, setNothingUnshown, nullptr);
  for (const char* n :
       {"MULTIPLE", "DRAWSIZE", "IMINACTIVE", "IMPRESS", "KEY", "VERTICAL", "MIN", "MAX", "XMIN",
        "XMAX", "YMAX", "YMIN", "DY", "DX", "WID", "SCROLLBAR", "IMMARGIN", "X", "Y"})
    row(n, nullptr, nullptr, nullptr, nullptr, false);
}

struct Toolkit {
  Toolkit() { VokOpen(); }
  ~Toolkit() { VokClose(); }
};

// Every name's answer, one line each, for the check of the two sides.
template <typename Read> std::string answers(const std::vector<const char*>& names, Read read) {
  std::string all;
  for (const char* n : names) {
    const char* v = read(n);
    all += n;
    all += '=';
    all += v ? v : "(none)";
    all += '\n';
  }
  return all;
}

bool agreeAnswers(benchmark::State& state, const std::string& ours, const std::string& peerText) {
  return bvbench::agree(state, "answers", reinterpret_cast<const uint8_t*>(ours.data()),
                        ours.size(), reinterpret_cast<const uint8_t*>(peerText.data()),
                        peerText.size(), 0);
}

std::vector<const char*> allNames() {
  return std::vector<const char*>(kNames, kNames + kCount);
}

// Names that are inherited: the others would stop at the leaf.
std::vector<const char*> inheritedNames() {
  std::vector<const char*> names;
  for (const char* n : kNames)
    if (peer().inheritable(n)) names.push_back(n);
  return names;
}

// One round of sets, then every name's stored value.
std::string oursAfterSets() {
  Toolkit open;
  VokElement* e = VokCreateUser();
  for (int i = 0; i < kCount; ++i)
    VokSetAttribute(e, kNames[i], "initial");
  for (int i = 0; i < kCount; ++i)
    VokSetAttribute(e, kNames[i], (i & 1) ? "YES" : "NO");
  std::vector<const char*> names = allNames();
  names.push_back("WINFONT");
  std::string out = answers(names, [e](const char* n) { return VokGetAttributeLocal(e, n); });
  VokDestroy(e);
  return out;
}

std::string peerAfterSets() {
  PeerElement e;
  for (int i = 0; i < kCount; ++i)
    peer().set(&e, kNames[i], "initial");
  for (int i = 0; i < kCount; ++i)
    peer().set(&e, kNames[i], (i & 1) ? "YES" : "NO");
  std::vector<const char*> names = allNames();
  names.push_back("WINFONT");
  return answers(names, [&e](const char* n) -> const char* {
    auto it = e.values.find(std::string_view(n));
    return it == e.values.end() ? nullptr : it->second;
  });
}

bool setsAgree(benchmark::State& state) {
  return agreeAnswers(state, oursAfterSets(), peerAfterSets());
}

void BM_SetAttribute_Ours(benchmark::State& state) {
  if (!setsAgree(state)) return;
  Toolkit open;
  VokElement* e = VokCreateUser();
  for (const char* n : kNames)
    VokSetAttribute(e, n, "initial");
  int i = 0;
  for (auto _ : state) {
    VokSetAttribute(e, kNames[i], (i & 1) ? "YES" : "NO");
    i = (i + 1) % kCount;
  }
  VokDestroy(e);
}
BENCHMARK(BM_SetAttribute_Ours);

void BM_SetAttribute_UnorderedMap(benchmark::State& state) {
  if (!setsAgree(state)) return;
  PeerElement e;
  for (const char* n : kNames)
    peer().set(&e, n, "initial");
  int i = 0;
  for (auto _ : state) {
    peer().set(&e, kNames[i], (i & 1) ? "YES" : "NO");
    benchmark::ClobberMemory();
    i = (i + 1) % kCount;
  }
}
BENCHMARK(BM_SetAttribute_UnorderedMap);

void BM_SetAttribute_BareMap(benchmark::State& state) {
  TextMap<const char*> map;
  for (const char* n : kNames)
    map[n] = "initial";
  int i = 0;
  for (auto _ : state) {
    auto it = map.find(std::string_view(kNames[i]));
    it->second = (i & 1) ? "YES" : "NO";
    benchmark::DoNotOptimize(it);
    i = (i + 1) % kCount;
  }
}
BENCHMARK(BM_SetAttribute_BareMap);

// Every name set on an element with no parent, then read back.
std::string oursGets(const std::vector<const char*>& names, bool inherited) {
  Toolkit open;
  VokElement* leaf = VokCreateUser();
  VokElement* top = inherited ? VokCreateDialog(VokCreateVbox(leaf, nullptr)) : leaf;
  for (const char* n : kNames)
    VokSetAttribute(top, n, "value");
  std::string out = answers(names, [leaf](const char* n) { return VokGetAttribute(leaf, n); });
  VokDestroy(top);
  return out;
}

// The peer's element, or the leaf of a dialog, vbox and leaf.
struct PeerTree {
  PeerElement dialog, box, leaf;
  PeerElement* top;
  explicit PeerTree(bool inherited) : top(inherited ? &dialog : &leaf) {
    if (inherited) {
      dialog.dialog = true;
      dialog.children.push_back(&box);
      box.parent = &dialog;
      box.children.push_back(&leaf);
      leaf.parent = &box;
    }
    for (const char* n : kNames)
      peer().set(top, n, "value");
  }
};

std::string peerGets(const std::vector<const char*>& names, bool inherited) {
  PeerTree tree(inherited);
  return answers(names, [&tree](const char* n) { return peer().get(&tree.leaf, n); });
}

void BM_GetAttribute_Ours(benchmark::State& state) {
  if (!agreeAnswers(state, oursGets(allNames(), false), peerGets(allNames(), false))) return;
  Toolkit open;
  VokElement* e = VokCreateUser();
  for (const char* n : kNames)
    VokSetAttribute(e, n, "value");
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(VokGetAttribute(e, kNames[i]));
    i = (i + 1) % kCount;
  }
  VokDestroy(e);
}
BENCHMARK(BM_GetAttribute_Ours);

void BM_GetAttribute_UnorderedMap(benchmark::State& state) {
  if (!agreeAnswers(state, oursGets(allNames(), false), peerGets(allNames(), false))) return;
  PeerTree tree(false);
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(peer().get(&tree.leaf, kNames[i]));
    i = (i + 1) % kCount;
  }
}
BENCHMARK(BM_GetAttribute_UnorderedMap);

void BM_GetAttribute_BareMap(benchmark::State& state) {
  TextMap<const char*> map;
  for (const char* n : kNames)
    map[n] = "value";
  int i = 0;
  for (auto _ : state) {
    auto it = map.find(std::string_view(kNames[i]));
    benchmark::DoNotOptimize(it == map.end() ? nullptr : it->second);
    i = (i + 1) % kCount;
  }
}
BENCHMARK(BM_GetAttribute_BareMap);

// A value held two levels up: the own table and the parent's miss first.
void BM_GetInherited_Ours(benchmark::State& state) {
  const std::vector<const char*> names = inheritedNames();
  if (!agreeAnswers(state, oursGets(names, true), peerGets(names, true))) return;
  Toolkit open;
  VokElement* leaf = VokCreateUser();
  VokElement* dialog = VokCreateDialog(VokCreateVbox(leaf, nullptr));
  for (const char* n : kNames)
    VokSetAttribute(dialog, n, "value");
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(VokGetAttribute(leaf, names[i]));
    i = (i + 1) % names.size();
  }
  VokDestroy(dialog);
}
BENCHMARK(BM_GetInherited_Ours);

void BM_GetInherited_UnorderedMap(benchmark::State& state) {
  const std::vector<const char*> names = inheritedNames();
  if (!agreeAnswers(state, oursGets(names, true), peerGets(names, true))) return;
  PeerTree tree(true);
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(peer().get(&tree.leaf, names[i]));
    i = (i + 1) % names.size();
  }
}
BENCHMARK(BM_GetInherited_UnorderedMap);

void BM_GetInherited_BareMap(benchmark::State& state) {
  TextMap<const char*> levels[3];
  for (const char* n : kNames)
    levels[2][n] = "value";
  const std::vector<const char*> names = inheritedNames();
  size_t i = 0;
  for (auto _ : state) {
    const char* found = nullptr;
    for (auto& level : levels) {
      auto it = level.find(std::string_view(names[i]));
      if (it != level.end()) {
        found = it->second;
        break;
      }
    }
    benchmark::DoNotOptimize(found);
    i = (i + 1) % names.size();
  }
}
BENCHMARK(BM_GetInherited_BareMap);

std::vector<std::string> elementNames() {
  std::vector<std::string> names;
  for (int i = 0; i < 200; i++)
    names.push_back("app_element_" + std::to_string(i));
  return names;
}

// A name registry is one exact-case map on both sides: the same work.
void BM_FindByName_Ours(benchmark::State& state) {
  Toolkit open;
  std::vector<std::string> names = elementNames();
  std::vector<VokElement*> elements;
  for (const std::string& n : names) {
    elements.push_back(VokCreateUser());
    VokSetName(n.c_str(), elements.back());
  }
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(VokFindByName(names[i].c_str()));
    i = (i + 1) % names.size();
  }
  for (VokElement* e : elements)
    VokDestroy(e);
}
BENCHMARK(BM_FindByName_Ours);

// Each name given to an element made just before, as ours does.
void BM_FindByName_UnorderedMap(benchmark::State& state) {
  std::vector<std::string> names = elementNames();
  TextMap<void*> map;
  std::vector<std::unique_ptr<PeerElement>> elements;
  for (const std::string& n : names) {
    elements.push_back(std::make_unique<PeerElement>());
    map[n] = elements.back().get();
  }
  size_t i = 0;
  for (auto _ : state) {
    auto it = map.find(std::string_view(names[i].c_str()));
    benchmark::DoNotOptimize(it == map.end() ? nullptr : it->second);
    i = (i + 1) % names.size();
  }
}
BENCHMARK(BM_FindByName_UnorderedMap);

} // namespace

BENCHMARK_MAIN();

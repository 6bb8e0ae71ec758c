// Attribute set and get and name look-up through the toolkit, each beside
// std::unordered_map doing the same work on the same keys: a text key hashed
// and compared, a pointer value stored or returned.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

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

struct Toolkit {
  Toolkit() { VokOpen(); }
  ~Toolkit() { VokClose(); }
};

void BM_SetAttribute_Ours(benchmark::State& state) {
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

void BM_SetAttribute_Map(benchmark::State& state) {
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
BENCHMARK(BM_SetAttribute_Map);

void BM_GetAttribute_Ours(benchmark::State& state) {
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

void BM_GetAttribute_Map(benchmark::State& state) {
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
BENCHMARK(BM_GetAttribute_Map);

// A value held two levels up: the own table and the parent's miss first.
void BM_GetInherited_Ours(benchmark::State& state) {
  Toolkit open;
  VokElement* leaf = VokCreateUser();
  VokElement* dialog = VokCreateDialog(VokCreateVbox(leaf, nullptr));
  for (const char* n : kNames)
    VokSetAttribute(dialog, n, "value");
  // Names that are never inherited are skipped: they would stop at the leaf.
  std::vector<const char*> names;
  for (const char* n : kNames)
    if (std::string(n) != "SIZE" && std::string(n) != "RASTERSIZE" && std::string(n) != "VALUE" &&
        std::string(n) != "TITLE" && std::string(n) != "ALIGNMENT")
      names.push_back(n);
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(VokGetAttribute(leaf, names[i]));
    i = (i + 1) % names.size();
  }
  VokDestroy(dialog);
}
BENCHMARK(BM_GetInherited_Ours);

void BM_GetInherited_Map(benchmark::State& state) {
  TextMap<const char*> levels[3];
  for (const char* n : kNames)
    levels[2][n] = "value";
  std::vector<const char*> names;
  for (const char* n : kNames)
    if (std::string(n) != "SIZE" && std::string(n) != "RASTERSIZE" && std::string(n) != "VALUE" &&
        std::string(n) != "TITLE" && std::string(n) != "ALIGNMENT")
      names.push_back(n);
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
BENCHMARK(BM_GetInherited_Map);

std::vector<std::string> elementNames() {
  std::vector<std::string> names;
  for (int i = 0; i < 200; i++)
    names.push_back("app_element_" + std::to_string(i));
  return names;
}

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

void BM_FindByName_Map(benchmark::State& state) {
  std::vector<std::string> names = elementNames();
  TextMap<void*> map;
  std::vector<int> elements(names.size());
  for (size_t k = 0; k < names.size(); k++)
    map[names[k]] = &elements[k];
  size_t i = 0;
  for (auto _ : state) {
    auto it = map.find(std::string_view(names[i].c_str()));
    benchmark::DoNotOptimize(it == map.end() ? nullptr : it->second);
    i = (i + 1) % names.size();
  }
}
BENCHMARK(BM_FindByName_Map);

} // namespace

BENCHMARK_MAIN();

// Compile and match of typical masks (dates, numbers, identifiers) on
// 1000-character texts, each beside std::regex doing the same work.
#include "controls/mask/mask.h"
#include "toolkit/win/mask.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <regex>
#include <string>

namespace {

const char* kDateMask = "/d/d//(0[1-9]|1[0-2])///d/d/d/d";
const char* kDateRegex = "\\d\\d/(0[1-9]|1[0-2])/\\d\\d\\d\\d";
const char* kNumberMask = "[+/-]?/d+(./d+)?";
const char* kNumberRegex = "[+-]?\\d+(\\.\\d+)?";
const char* kIdentMask = "[a-zA-Z_]/w*";
const char* kIdentRegex = "[a-zA-Z_]\\w*";

std::string numberText() {
  return "-" + std::string(600, '7') + "." + std::string(398, '3');
}
std::string identText() {
  return "_" + std::string(999, 'q');
}

// Prose with a date every 50 characters.
std::string datedText() {
  std::string t;
  while (t.size() < 1000)
    t += "meeting moved to 12/07/2026 in room 4, confirm. ";
  t.resize(1000);
  return t;
}

void BM_Compile_Mask(benchmark::State& s) {
  for (auto _ : s) {
    VokMaskNode* n = nullptr;
    benchmark::DoNotOptimize(vokmaskCompile(kDateMask, &n));
    std::free(n);
  }
}
void BM_Compile_StdRegex(benchmark::State& s) {
  for (auto _ : s) {
    std::regex re(kDateRegex);
    benchmark::DoNotOptimize(re);
  }
}

void matchMask(benchmark::State& s, const char* pattern, const std::string& text) {
  VokMaskNode* n = nullptr;
  if (vokmaskCompile(pattern, &n) != 0) s.SkipWithError("mask does not compile");
  for (auto _ : s) {
    int r = vokmaskMatch(text.c_str(), n, 0, nullptr, nullptr, nullptr, 0);
    if (r != static_cast<int>(text.size())) s.SkipWithError("mask did not match the whole text");
    benchmark::DoNotOptimize(r);
  }
  std::free(n);
  s.SetBytesProcessed(static_cast<int64_t>(s.iterations()) * static_cast<int64_t>(text.size()));
}
void matchRegex(benchmark::State& s, const char* pattern, const std::string& text) {
  std::regex re(pattern);
  for (auto _ : s) {
    bool r = std::regex_match(text, re);
    if (!r) s.SkipWithError("regex did not match the whole text");
    benchmark::DoNotOptimize(r);
  }
  s.SetBytesProcessed(static_cast<int64_t>(s.iterations()) * static_cast<int64_t>(text.size()));
}

void BM_Number_Mask(benchmark::State& s) {
  matchMask(s, kNumberMask, numberText());
}
void BM_Number_StdRegex(benchmark::State& s) {
  matchRegex(s, kNumberRegex, numberText());
}
void BM_Ident_Mask(benchmark::State& s) {
  matchMask(s, kIdentMask, identText());
}
void BM_Ident_StdRegex(benchmark::State& s) {
  matchRegex(s, kIdentRegex, identText());
}

// Compile and match together, as a mask attached to a field does.
void BM_CompileAndMatchIdent_Mask(benchmark::State& s) {
  std::string text = identText();
  for (auto _ : s) {
    VokMaskNode* n = nullptr;
    vokmaskCompile(kIdentMask, &n);
    benchmark::DoNotOptimize(vokmaskMatch(text.c_str(), n, 0, nullptr, nullptr, nullptr, 0));
    std::free(n);
  }
}
void BM_CompileAndMatchIdent_StdRegex(benchmark::State& s) {
  std::string text = identText();
  for (auto _ : s) {
    std::regex re(kIdentRegex);
    benchmark::DoNotOptimize(std::regex_match(text, re));
  }
}

// Every date in a 1000-character text.
void BM_SearchDates_Mask(benchmark::State& s) {
  std::string text = datedText();
  std::string pattern = std::string("%") + kDateMask;
  int count = 0;
  for (auto _ : s) {
    int found;
    vokmaskSearch(&found, text.c_str(), pattern.c_str(), 0, nullptr, nullptr, nullptr, 0);
    count = 0;
    while (vokmaskNextMatch(nullptr, nullptr, nullptr))
      ++count;
    benchmark::DoNotOptimize(count);
  }
  s.counters["matches"] = count;
  vokmaskResetState();
}
void BM_SearchDates_StdRegex(benchmark::State& s) {
  std::string text = datedText();
  std::regex re(kDateRegex);
  int count = 0;
  for (auto _ : s) {
    count = 0;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator();
         ++it)
      ++count;
    benchmark::DoNotOptimize(count);
  }
  s.counters["matches"] = count;
}

// The toolkit's text mask on a 1000-character identifier field.
void BM_TextMaskIdent_Mask(benchmark::State& s) {
  VokTextMaskNode* head = vokTextMaskCompile("[a-zA-Z_]\\(0-1200)[a-zA-Z0-9_]");
  std::string text = identText();
  for (auto _ : s) {
    int r = vokTextMaskCheck(head, text.c_str(), nullptr, 0);
    if (r != 1) s.SkipWithError("text mask refused the text");
    benchmark::DoNotOptimize(r);
  }
  vokTextMaskNodeFree(head);
}
void BM_TextMaskIdent_StdRegex(benchmark::State& s) {
  std::regex re("[a-zA-Z_]?[a-zA-Z0-9_]{0,1200}");
  std::string text = identText();
  for (auto _ : s)
    benchmark::DoNotOptimize(std::regex_match(text, re));
}

} // namespace

BENCHMARK(BM_Compile_Mask);
BENCHMARK(BM_Compile_StdRegex);
BENCHMARK(BM_Number_Mask);
BENCHMARK(BM_Number_StdRegex);
BENCHMARK(BM_Ident_Mask);
BENCHMARK(BM_Ident_StdRegex);
BENCHMARK(BM_CompileAndMatchIdent_Mask);
BENCHMARK(BM_CompileAndMatchIdent_StdRegex);
BENCHMARK(BM_SearchDates_Mask);
BENCHMARK(BM_SearchDates_StdRegex);
BENCHMARK(BM_TextMaskIdent_Mask);
BENCHMARK(BM_TextMaskIdent_StdRegex);

BENCHMARK_MAIN();

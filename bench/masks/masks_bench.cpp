// Match and search with the mask pattern language beside PCRE2 (with and
// without its JIT) and std::regex, same patterns, same texts. Every peer's
// answer is checked against the mask engine's before timing: a benchmark
// whose results disagree stops with an error instead of a figure.
//
// Names are <workload>_<engine>, ours being "Ours" (the engine's remembered
// automaton off) and "OursCached" (on, as the controls run it), so
// scripts/bench prints the medians, minimums and ratios of each pair.
// <workload>FirstUse rows compile the pattern and run it once on every
// side, from a fresh state.
#include "controls/mask/mask.h"
#include "controls/mask/mask_internal.h"
#include "toolkit/win/text_mask.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

namespace {

// One workload: the pattern in both languages and its text. Match workloads
// match once from position 0 (anchored, the length is the answer); search
// workloads find every match ("all", next attempt one past the match as the
// mask search does) or the first one.
enum class Kind { Match, SearchFirst, SearchAll };

struct Workload {
  const char* name;
  Kind kind;
  const char* mask;
  const char* regex;
  std::string text;
};

std::string repeatTo(const std::string& piece, size_t size) {
  std::string t;
  while (t.size() < size)
    t += piece;
  t.resize(size);
  return t;
}

// Texts built in place: g++ 12 warns falsely about a literal plus a string.
std::string identText() {
  std::string t(1000, 'q');
  t[0] = '_';
  return t;
}
std::string numberText() {
  std::string t(1000, '7');
  t[0] = '-';
  t[601] = '.';
  std::fill(t.begin() + 602, t.end(), '3');
  return t;
}

// The three words in an order that does not repeat (a fixed generator), so
// that no engine's branch predictor learns the text by heart.
std::string mixedWords(size_t size) {
  static const char* words[] = {"cat", "dog", "bird"};
  std::string t;
  for (uint32_t x = 12345; t.size() < size;) {
    x = x * 1103515245u + 12345u;
    t += words[(x >> 16) % 3];
  }
  return t;
}

const std::vector<Workload>& workloads() {
  static const std::vector<Workload> w = {
      {"MatchNumber", Kind::Match, "[+/-]?/d+(./d+)?", "[+-]?\\d+(?:\\.\\d+)?", numberText()},
      {"MatchIdent", Kind::Match, "[a-zA-Z_]/w*", "[a-zA-Z_]\\w*", identText()},
      {"MatchWords", Kind::Match, "(cat|dog|bird)+", "(?:cat|dog|bird)+",
       repeatTo("catdogbirddogcat", 992)},
      {"MatchWordsMixed", Kind::Match, "(cat|dog|bird)+", "(?:cat|dog|bird)+", mixedWords(992)},
      {"MatchDateField", Kind::Match, "/d/d//(0[1-9]|1[0-2])///d/d/d/d",
       "\\d\\d/(?:0[1-9]|1[0-2])/\\d\\d\\d\\d", "12/07/2026"},
      {"SearchAllDates", Kind::SearchAll, "/d/d//(0[1-9]|1[0-2])///d/d/d/d",
       "\\d\\d/(?:0[1-9]|1[0-2])/\\d\\d\\d\\d",
       repeatTo("meeting moved to 12/07/2026 in room 4, confirm. ", 1000)},
      {"SearchFirstName", Kind::SearchFirst, "[A-Z][a-z]+/d+", "[A-Z][a-z]+\\d+",
       repeatTo("the quick brown fox jumps over the lazy dog ", 990) + "Total42 "},
      {"SearchNoTime", Kind::SearchFirst, "/d/d:/d/d", "\\d\\d:\\d\\d",
       repeatTo("meeting moved to 12/07/2026 in room 4, confirm. ", 1000)},
  };
  return w;
}

// What a run found: the first match's position and length (-1 none) and
// the number of matches.
struct Found {
  int position = -1;
  int length = -1;
  int count = 0;
  bool operator==(const Found& o) const {
    return position == o.position && length == o.length && count == o.count;
  }
};

// ---- the mask engine

Found runMask(const Workload& w, const VokMaskNode* nodes, const std::string& pattern) {
  Found f;
  if (w.kind == Kind::Match) {
    int r = vokmaskMatch(w.text.c_str(), nodes, 0, nullptr, nullptr, nullptr, 0);
    if (r >= 0) f = Found{0, r, 1};
    return f;
  }
  vokmaskClearMatches();
  int where = 0;
  int r = vokmaskSearch(&where, w.text.c_str(), pattern.c_str(), 0, nullptr, nullptr, nullptr, 0);
  if (r >= 0) {
    f.position = where;
    f.length = r;
  }
  while (vokmaskNextMatch(nullptr, nullptr, nullptr))
    ++f.count;
  return f;
}

std::string searchPattern(const Workload& w) {
  std::string p = w.kind == Kind::SearchAll ? "%" : "";
  p += w.mask;
  return p;
}

// The answer of the mask engine's plain step-by-step run is the reference
// every engine, the remembered automaton too, is checked against.
Found expected(const Workload& w) {
  VokMaskNode* nodes = nullptr;
  if (vokmaskCompile(w.mask, &nodes) != 0) std::abort();
  const bool remember = vokmaskRememberSteps;
  vokmaskRememberSteps = false;
  Found f = runMask(w, nodes, searchPattern(w));
  std::free(nodes);
  // The state is reset (the timed side compiles its own pattern again) but
  // the caller's setting is kept: the row without the automaton stays so.
  vokmaskResetState();
  vokmaskRememberSteps = remember;
  return f;
}

// Times run() once its answer is the reference.
template <typename Run>
void timeChecked(benchmark::State& s, const Workload& w, const char* disagree, Run run) {
  if (!(run() == expected(w))) {
    s.SkipWithError(disagree);
    return;
  }
  Found f;
  for (auto _ : s) {
    f = run();
    benchmark::DoNotOptimize(f);
  }
  s.counters["matches"] = f.count;
  s.SetBytesProcessed(static_cast<int64_t>(s.iterations()) * static_cast<int64_t>(w.text.size()));
}

// With `cached`, the engine remembers its steps as an automaton from run to
// run (and skips positions where no match can start), as the controls run
// it; its peer is PCRE2's JIT-compiled code. Without, every run steps
// through the node array afresh (the reference run the automaton is tested
// against); its nearest peer is PCRE2's interpreter.
void BM_Mask(benchmark::State& s, const Workload* w, bool cached) {
  VokMaskNode* nodes = nullptr;
  if (vokmaskCompile(w->mask, &nodes) != 0) {
    s.SkipWithError("mask does not compile");
    return;
  }
  std::string pattern = searchPattern(*w);
  vokmaskRememberSteps = cached;
  timeChecked(s, *w, "the remembered automaton changed an answer",
              [&] { return runMask(*w, nodes, pattern); });
  vokmaskRememberSteps = true;
  std::free(nodes);
  vokmaskResetState();
}

// First use: the pattern compiled and run once from a fresh state (the
// automaton made along the way), beside each peer compiling its pattern
// (PCRE2's JIT included) and running it once.
void BM_MaskFirstUse(benchmark::State& s, const Workload* w) {
  auto once = [&] {
    vokmaskResetState();
    VokMaskNode* nodes = nullptr;
    Found f;
    if (vokmaskCompile(w->mask, &nodes) == 0) f = runMask(*w, nodes, searchPattern(*w));
    std::free(nodes);
    return f;
  };
  timeChecked(s, *w, "the mask engine's first run differs", once);
  vokmaskResetState();
}

// ---- PCRE2

struct Pcre2 {
  pcre2_code* code = nullptr;
  pcre2_match_data* data = nullptr;
  uint32_t options = 0;
  bool jitted = false;
  // An anchored match is anchored when compiled: given only when matching,
  // PCRE2_ANCHORED sends a JIT-compiled pattern to the interpreter.
  Pcre2(const char* pattern, bool jit, bool anchored) {
    int err;
    PCRE2_SIZE off;
    code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern), PCRE2_ZERO_TERMINATED,
                         anchored ? PCRE2_ANCHORED : 0, &err, &off, nullptr);
    if (code && jit && pcre2_jit_compile(code, PCRE2_JIT_COMPLETE) != 0) {
      pcre2_code_free(code);
      code = nullptr;
    }
    if (!jit) options = PCRE2_NO_JIT;
    jitted = jit;
    if (code) data = pcre2_match_data_create_from_pattern(code, nullptr);
  }
  ~Pcre2() {
    pcre2_match_data_free(data);
    pcre2_code_free(code);
  }
  // 1 and the match's bounds, or 0. A JIT-compiled pattern is run by
  // pcre2_jit_match, PCRE2's own fast path for such patterns (it leaves out
  // the checks of the arguments that pcre2_match makes at every call).
  bool at(const std::string& t, size_t from, uint32_t extra, size_t* first, size_t* end) const {
    const PCRE2_SPTR subject = reinterpret_cast<PCRE2_SPTR>(t.data());
    const uint32_t how = options | extra;
    int rc = jitted ? pcre2_jit_match(code, subject, t.size(), from, how, data, nullptr)
                    : pcre2_match(code, subject, t.size(), from, how, data, nullptr);
    if (rc < 0) return false;
    PCRE2_SIZE* ov = pcre2_get_ovector_pointer(data);
    *first = ov[0];
    *end = ov[1];
    return true;
  }
};

Found runPcre2(const Workload& w, const Pcre2& re) {
  Found f;
  size_t first, end;
  if (w.kind == Kind::Match) {
    if (re.at(w.text, 0, 0, &first, &end)) f = Found{0, static_cast<int>(end), 1};
    return f;
  }
  for (size_t pos = 0; pos < w.text.size() && re.at(w.text, pos, 0, &first, &end);) {
    if (f.count == 0) f = Found{static_cast<int>(first), static_cast<int>(end - first), 0};
    ++f.count;
    if (w.kind == Kind::SearchFirst) break;
    pos = end + 1;
  }
  return f;
}

void BM_Pcre2(benchmark::State& s, const Workload* w, bool jit) {
  Pcre2 re(w->regex, jit, w->kind == Kind::Match);
  if (!re.code) {
    s.SkipWithError(jit ? "PCRE2 JIT compile failed" : "PCRE2 compile failed");
    return;
  }
  timeChecked(s, *w, "PCRE2 and the mask engine disagree", [&] { return runPcre2(*w, re); });
}

void BM_Pcre2FirstUse(benchmark::State& s, const Workload* w, bool jit) {
  timeChecked(s, *w, "PCRE2 and the mask engine disagree", [&] {
    Pcre2 re(w->regex, jit, w->kind == Kind::Match);
    return re.code ? runPcre2(*w, re) : Found{};
  });
}

// ---- std::regex

Found runStd(const Workload& w, const std::regex& re) {
  Found f;
  std::smatch m;
  if (w.kind == Kind::Match) {
    if (std::regex_search(w.text, m, re, std::regex_constants::match_continuous))
      f = Found{0, static_cast<int>(m.length(0)), 1};
    return f;
  }
  for (auto it = w.text.cbegin();
       it < w.text.cend() && std::regex_search(it, w.text.cend(), m, re);) {
    int first = static_cast<int>(m[0].first - w.text.cbegin());
    if (f.count == 0) f = Found{first, static_cast<int>(m.length(0)), 0};
    ++f.count;
    if (w.kind == Kind::SearchFirst) break;
    it = m[0].second + 1;
  }
  return f;
}

void BM_StdRegex(benchmark::State& s, const Workload* w) {
  std::regex re(w->regex);
  timeChecked(s, *w, "std::regex and the mask engine disagree", [&] { return runStd(*w, re); });
}

void BM_StdRegexFirstUse(benchmark::State& s, const Workload* w) {
  timeChecked(s, *w, "std::regex and the mask engine disagree",
              [&] { return runStd(*w, std::regex(w->regex)); });
}

// ---- compiling, and the toolkit's text mask

void BM_Compile_Ours(benchmark::State& s) {
  for (auto _ : s) {
    VokMaskNode* n = nullptr;
    benchmark::DoNotOptimize(vokmaskCompile("/d/d//(0[1-9]|1[0-2])///d/d/d/d", &n));
    std::free(n);
  }
}
void BM_Compile_StdRegex(benchmark::State& s) {
  for (auto _ : s) {
    std::regex re("\\d\\d/(?:0[1-9]|1[0-2])/\\d\\d\\d\\d");
    benchmark::DoNotOptimize(re);
  }
}

// Compile and match together, as a mask attached to a field does.
void BM_CompileAndMatchIdent_Ours(benchmark::State& s) {
  std::string text = identText();
  for (auto _ : s) {
    VokMaskNode* n = nullptr;
    vokmaskCompile("[a-zA-Z_]/w*", &n);
    benchmark::DoNotOptimize(vokmaskMatch(text.c_str(), n, 0, nullptr, nullptr, nullptr, 0));
    std::free(n);
  }
}
void BM_CompileAndMatchIdent_StdRegex(benchmark::State& s) {
  std::string text = identText();
  for (auto _ : s) {
    std::regex re("[a-zA-Z_]\\w*");
    benchmark::DoNotOptimize(std::regex_match(text, re));
  }
}

// The toolkit's text mask on a 1000-character identifier field.
void BM_TextMaskIdent_Ours(benchmark::State& s) {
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

int registerAll() {
  for (const Workload& w : workloads()) {
    std::string n = w.name;
    benchmark::RegisterBenchmark((n + "_Ours").c_str(), BM_Mask, &w, false);
    benchmark::RegisterBenchmark((n + "_OursCached").c_str(), BM_Mask, &w, true);
    benchmark::RegisterBenchmark((n + "_Pcre2Jit").c_str(), BM_Pcre2, &w, true);
    benchmark::RegisterBenchmark((n + "_Pcre2").c_str(), BM_Pcre2, &w, false);
    benchmark::RegisterBenchmark((n + "_StdRegex").c_str(), BM_StdRegex, &w);
    const std::string first = n + "FirstUse";
    benchmark::RegisterBenchmark((first + "_Ours").c_str(), BM_MaskFirstUse, &w);
    benchmark::RegisterBenchmark((first + "_Pcre2Jit").c_str(), BM_Pcre2FirstUse, &w, true);
    benchmark::RegisterBenchmark((first + "_Pcre2").c_str(), BM_Pcre2FirstUse, &w, false);
    benchmark::RegisterBenchmark((first + "_StdRegex").c_str(), BM_StdRegexFirstUse, &w);
  }
  return 0;
}
const int registered = registerAll();

} // namespace

BENCHMARK(BM_Compile_Ours);
BENCHMARK(BM_Compile_StdRegex);
BENCHMARK(BM_CompileAndMatchIdent_Ours);
BENCHMARK(BM_CompileAndMatchIdent_StdRegex);
BENCHMARK(BM_TextMaskIdent_Ours);
BENCHMARK(BM_TextMaskIdent_StdRegex);

BENCHMARK_MAIN();

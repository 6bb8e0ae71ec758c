// Pillow as a peer, timed inside one Python process so that its start-up
// stays out: the median of five timings of n runs each, in elapsed time
// and in the process's processor time (which a loaded machine disturbs
// less), reported as the manual time and the counter cpu_ms that
// scripts/bench_ratios reads. The code goes through a script file, so
// quotes in it need no escaping.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace bvbench {

struct PillowTime {
  double seconds = -1; // elapsed, per run
  double cpu = -1;     // processor time, per run
};

// setup runs once; op is the body of the timed function f.
inline PillowTime pillowTime(const std::string& dir, const std::string& setup,
                             const std::string& op, int n) {
  const std::string script = dir + "/pillow_time.py";
  std::ofstream(script) << "import statistics, time, timeit\nfrom PIL import Image\n"
                        << setup << "\ndef f():\n  " << op << "\nf()\n"
                        << "for clock in (time.perf_counter, time.process_time):\n"
                        << "  print(statistics.median(timeit.repeat(f, timer=clock, number=" << n
                        << ", repeat=5)) / " << n << ")\n";
  PillowTime t;
  FILE* p = popen(("/usr/bin/python3 " + script).c_str(), "r");
  if (!p) return t;
  if (std::fscanf(p, "%lf %lf", &t.seconds, &t.cpu) != 2) t.seconds = -1;
  pclose(p);
  return t;
}

// Runs code once (to have Pillow write an output to compare); true when
// Python finished without error.
inline bool pillowRun(const std::string& dir, const std::string& code) {
  const std::string script = dir + "/pillow_run.py";
  std::ofstream(script) << "from PIL import Image\n" << code << "\n";
  return std::system(("/usr/bin/python3 " + script).c_str()) == 0;
}

// One benchmark iteration a repetition carrying Pillow's figures.
inline void reportPillow(benchmark::State& state, const PillowTime& t) {
  if (t.seconds <= 0) {
    state.SkipWithError("Pillow (python3-pil) is needed as the peer");
    return;
  }
  for (auto _ : state)
    state.SetIterationTime(t.seconds);
  state.counters["cpu_ms"] = t.cpu * 1000;
}

} // namespace bvbench

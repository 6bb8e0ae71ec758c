// Pillow as a peer, timed inside one Python process so that its start-up
// stays out: after one untimed call (as every side of ours makes one before
// its timed loop), one timing of n runs, in elapsed time and in the
// process's processor time (which a loaded machine disturbs less), reported
// as the manual time and the counter cpu_ms that scripts/bench_ratios reads;
// each benchmark repetition is one such process, so Pillow's repetitions
// interleave with ours. Pillow keeps the memory blocks of the images it
// frees for its next ones (Image.core.set_blocks_max), as our side keeps
// its buffer from call to call: a new 48 MB picture costs a second of first
// page faults on this machine. The code goes through a script file, so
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
  std::ofstream(script) << "import time\nfrom PIL import Image\n"
                        << "Image.core.set_blocks_max(64)\n"
                        << setup << "\ndef f():\n  " << op << "\nf()\n"
                        << "t0, c0 = time.perf_counter(), time.process_time()\n"
                        << "for _ in range(" << n << "):\n  f()\n"
                        << "t1, c1 = time.perf_counter(), time.process_time()\n"
                        << "print((t1 - t0) / " << n << ", (c1 - c0) / " << n << ")\n";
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

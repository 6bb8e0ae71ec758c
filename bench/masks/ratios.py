#!/usr/bin/env python3
"""Table of a bench_masks run with repetitions: per workload the median and
the minimum CPU time of each engine and the ratio of the mask engine to each
peer (below 1: the mask engine is faster).

  bench_masks --benchmark_repetitions=10 --benchmark_out=run.json
  bench/masks/ratios.py run.json
"""
import json
import statistics
import sys

ENGINES = ["Mask", "Pcre2Jit", "Pcre2", "StdRegex"]


def main(path):
    with open(path) as f:
        run = json.load(f)
    times = {}
    errors = {}
    for b in run["benchmarks"]:
        if b.get("run_type") != "iteration":
            continue
        name = b.get("run_name", b["name"])
        if "/" not in name:
            continue
        workload, engine = name.split("/", 1)
        if b.get("error_occurred"):
            errors[(workload, engine)] = b.get("error_message", "error")
            continue
        scale = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}[b.get("time_unit", "ns")]
        times.setdefault((workload, engine), []).append(b["cpu_time"] * scale)
    workloads = []
    for (w, _) in list(times) + list(errors):
        if w not in workloads:
            workloads.append(w)
    reps = max((len(v) for v in times.values()), default=0)
    print(f"CPU time in ns, median / min of {reps} repetitions; ratio = mask / peer (medians)")
    head = ["workload"] + [f"{e} med / min" for e in ENGINES] + [f"mask/{e}" for e in ENGINES[1:]]
    print("| " + " | ".join(head) + " |")
    print("|" + "---|" * len(head))
    for w in workloads:
        row = [w]
        med = {}
        for e in ENGINES:
            if (w, e) in errors:
                row.append("error: " + errors[(w, e)])
            elif (w, e) in times:
                v = times[(w, e)]
                med[e] = statistics.median(v)
                row.append(f"{med[e]:.0f} / {min(v):.0f}")
            else:
                row.append("-")
        for e in ENGINES[1:]:
            row.append(f"{med['Mask'] / med[e]:.2f}" if "Mask" in med and e in med else "-")
        print("| " + " | ".join(row) + " |")


if __name__ == "__main__":
    main(sys.argv[1])

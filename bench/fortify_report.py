#!/usr/bin/env python3
"""Prints fortified/plain ratios of the medians in a fortify_bench JSON file (run with
--benchmark_repetitions and --benchmark_out=FILE --benchmark_out_format=json)."""
import json
import sys

medians = {b["run_name"]: b["real_time"] for b in json.load(open(sys.argv[1]))["benchmarks"]
           if b.get("aggregate_name") == "median"}
print("| case | size | plain ns | fortified ns | fortified / plain |")
print("|---|---|---|---|---|")
for case in ("copy_known", "copy_unknown", "fill_known", "fill_unknown"):
    for size in (16, 256, 4096):
        plain = medians[f"{case}/plain/{size}"]
        fortified = medians[f"{case}/fortified/{size}"]
        print(f"| {case} | {size} B | {plain:.2f} | {fortified:.2f} | {fortified / plain:.2f} |")

#!/usr/bin/env python3
"""Runs bench/fortify_report.py as a user would: --help and a missing or unfit argument give a
usage or a message, never a traceback. On a fixed run whose every figure is known it prints
each case and size's medians and their ratio (other repetitions and aggregates ignored), and
replaces the table between the markers of (a copy of) docs/performance.md and nothing else
there.

On the benchmark's smoke run: that every row finds its benchmarks, so that the script and the
benchmark's names cannot drift apart. Its figures come from a run far too short to mean
anything (under load a median may round to 0.00) and are not looked at.

    fortify_report_test.py REPORT_SCRIPT BENCH_JSON SCRATCH_DIR PERFORMANCE_MD
"""
import json
import os
import subprocess
import sys

from doc_table_check import run_on_copy

CASES = ("copy_known", "copy_unknown", "fill_known", "fill_unknown")
SIZES = (16, 256, 4096)


def fail(msg):
    sys.exit("fortify_report_test: " + msg)


def main():
    script, bench_json, scratch, doc = sys.argv[1:5]
    os.makedirs(scratch, exist_ok=True)
    no_medians = os.path.join(scratch, "no_medians.json")
    with open(no_medians, "w") as f:
        json.dump({"benchmarks": [{"run_name": "copy_known/plain/16", "real_time": 1.0}]}, f)

    # (arguments, exit status, text that must appear in the output)
    for args, status, text in ((["--help"], 0, "usage:"), ([], 2, "usage:"),
                               ([no_medians], 1, "--benchmark_repetitions"),
                               ([os.path.join(scratch, "absent.json")], 1, "absent.json")):
        run = subprocess.run([sys.executable, script, *args], capture_output=True, text=True)
        out = run.stdout + run.stderr
        if run.returncode != status or text not in out or "Traceback" in out:
            fail(f"{args}: expected exit status {status} and '{text}', got {run.returncode}:\n{out}")

    # The fixed run: case i, size j has the plain median 1 + i + j / 4 ns and the fortified one
    # a quarter more, with a first repetition and a mean that are neither.
    fixed, expected = os.path.join(scratch, "fixed.json"), []
    benchmarks = []
    for i, case in enumerate(CASES):
        for j, size in enumerate(SIZES):
            plain = 1 + i + j / 4
            for mode, median in (("plain", plain), ("fortified", plain * 1.25)):
                name = f"{case}/{mode}/{size}"
                benchmarks += [{"run_name": name, "run_type": "iteration", "real_time": 99.0},
                               {"run_name": name, "run_type": "aggregate",
                                "aggregate_name": "mean", "real_time": 50.0},
                               {"run_name": name, "run_type": "aggregate",
                                "aggregate_name": "median", "real_time": median}]
            expected.append([case, f"{size} B", f"{plain:.2f}", f"{plain * 1.25:.2f}", "1.25"])
    with open(fixed, "w") as f:
        json.dump({"benchmarks": benchmarks}, f)
    printed = run_on_copy([script, fixed], doc, "fortify table", scratch)
    got = [[c.strip() for c in line.strip().strip("|").split("|")]
           for line in printed.splitlines() if line.startswith("| ")][1:]
    if got != expected:
        fail(f"the fixed run's table:\n{printed}\nexpected rows:\n{expected}")

    run = subprocess.run([sys.executable, script, bench_json], capture_output=True, text=True)
    rows = [line for line in run.stdout.splitlines() if line.startswith("| ")][1:]
    if run.returncode != 0 or len(rows) != len(CASES) * len(SIZES):
        fail(f"the smoke run: expected {len(CASES) * len(SIZES)} rows, got status "
             f"{run.returncode}:\n{run.stdout}{run.stderr}")
    print(f"report ok: {len(expected)} rows of the fixed run, the smoke run's {len(rows)} found")


if __name__ == "__main__":
    main()

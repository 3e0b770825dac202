#!/usr/bin/env python3
"""Runs bench/fortify_report.py as a user would: --help and a missing or unfit argument give a
usage or a message, never a traceback; on fortify_bench's JSON it prints one row of positive
ratios per case and size and replaces the table between the markers of (a copy of)
docs/performance.md and nothing else there.

    fortify_report_test.py REPORT_SCRIPT BENCH_JSON SCRATCH_DIR PERFORMANCE_MD
"""
import json
import os
import re
import subprocess
import sys

from doc_table_check import run_on_copy

ROWS = 4 * 3  # known and unknown copies and fills, at three sizes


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

    printed = run_on_copy([script, bench_json], doc, "fortify table", scratch)
    rows = [line for line in printed.splitlines() if line.startswith("| ")][1:]
    if len(rows) != ROWS:
        fail(f"expected {ROWS} rows, got:\n{printed}")
    for row in rows:
        cells = [c.strip() for c in row.strip("|").split("|")]
        if len(cells) != 5 or not all(re.fullmatch(r"[0-9]+\.[0-9]{2}", c) and float(c) > 0
                                      for c in cells[2:]):
            fail("a row without positive figures: " + row)
    print(f"report ok: {len(rows)} rows")


if __name__ == "__main__":
    main()

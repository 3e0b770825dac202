#!/usr/bin/env python3
"""Prints the fortified/plain ratios of the medians in fortify_bench's JSON output as a table.

The run must repeat every benchmark, so that there are medians:

    core=$(python3 -c 'import os; print(max(os.sched_getaffinity(0)))')
    taskset -c $core build/bench/fortify_bench --benchmark_repetitions=15 \\
        --benchmark_enable_random_interleaving=true --benchmark_min_time=0.05 \\
        --benchmark_out=build/fortify.json --benchmark_out_format=json
    python3 bench/fortify_report.py build/fortify.json --doc docs/performance.md

Standard library only.
"""
import argparse
import json
import sys

from doc_tables import replace_between_markers

CASES = ("copy_known", "copy_unknown", "fill_known", "fill_unknown")
SIZES = (16, 256, 4096)


def table(path):
    """The table of one run, or an exit with a message naming what the run lacks."""
    try:
        with open(path) as f:
            benchmarks = json.load(f)["benchmarks"]
    except (OSError, ValueError, KeyError) as e:
        sys.exit(f"{path}: not fortify_bench's JSON output ({e})")
    medians = {b["run_name"]: b["real_time"] for b in benchmarks
               if b.get("aggregate_name") == "median"}
    lines = ["| case | size | plain ns | fortified ns | fortified / plain |",
             "|---|---|---|---|---|"]
    for case in CASES:
        for size in SIZES:
            names = [f"{case}/{mode}/{size}" for mode in ("plain", "fortified")]
            missing = [n for n in names if n not in medians]
            if missing:
                sys.exit(f"{path}: no median for {', '.join(missing)} "
                         "(run with --benchmark_repetitions of 2 or more)")
            plain, fortified = (medians[n] for n in names)
            lines.append(f"| {case} | {size} B | {plain:.2f} | {fortified:.2f} | "
                         f"{fortified / plain:.2f} |")
    return "\n".join(lines)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0],
                                 formatter_class=argparse.RawDescriptionHelpFormatter,
                                 epilog="\n".join(__doc__.splitlines()[2:]))
    ap.add_argument("json", metavar="JSON", help="fortify_bench's --benchmark_out file")
    ap.add_argument("--doc", metavar="MARKDOWN",
                    help="file whose table between the markers <!-- fortify table: begin --> "
                         "and <!-- fortify table: end --> is replaced")
    args = ap.parse_args()
    md = table(args.json)
    print(md)
    if args.doc:
        replace_between_markers(args.doc, "fortify table", md)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Turns throughput_bench's JSON into the tables of docs/performance.md and docs/throughput.svg.

One run per compiler, each a build of the library and the benchmark by that compiler:

    cmake --preset default && cmake --build --preset default
    cmake --workflow --preset bench-clang
    core=$(python3 -c 'import os; print(max(os.sched_getaffinity(0)))')
    for b in build build-bench-clang; do
        taskset -c $core $b/bench/throughput_bench --benchmark_out=$b/throughput.json \\
            --benchmark_out_format=json --benchmark_repetitions=7 \\
            --benchmark_enable_random_interleaving=true --benchmark_min_time=0.05
    done
    python3 bench/throughput_report.py GCC=build/throughput.json \\
        clang=build-bench-clang/throughput.json --doc docs/performance.md --svg docs/throughput.svg

Each ratio is a checked function's (or primitive fill's, or the check-then-memmove comparator's)
median bytes per second over memcpy's (or memset's) at the same size and layout, from the same
run. Standard library only.
"""
import argparse
import json
import math
import re
import statistics
import sys
from collections import defaultdict

from doc_tables import replace_between_markers

# Two tables per run, each a list of (column heading, benchmark, reference, layout).
COPIES = [
    ("memcpy_s", "copy/memcpy_s", "copy/memcpy", "aligned"),
    ("memcpy_s back", "copy/memcpy_s", "copy/memcpy", "backward"),
    ("memcpy_s +1/+1", "copy/memcpy_s", "copy/memcpy", "mis11"),
    ("memcpy_s +1/+2", "copy/memcpy_s", "copy/memcpy", "mis12"),
    ("check+memmove", "copy/check_memmove", "copy/memcpy", "aligned"),
    ("memcpy16_s", "copy/memcpy16_s", "copy/memcpy", "aligned"),
    ("memcpy16_s back", "copy/memcpy16_s", "copy/memcpy", "backward"),
    ("check+memmove16", "copy/check_memmove16", "copy/memcpy", "aligned"),
    ("memcpy32_s", "copy/memcpy32_s", "copy/memcpy", "aligned"),
    ("memcpy32_s back", "copy/memcpy32_s", "copy/memcpy", "backward"),
    ("check+memmove32", "copy/check_memmove32", "copy/memcpy", "aligned"),
]
MOVES_AND_FILLS = [
    ("memmove_s", "copy/memmove_s", "copy/memcpy", "aligned"),
    ("memmove_s back", "copy/memmove_s", "copy/memcpy", "backward"),
    ("memmove_s +1/+1", "copy/memmove_s", "copy/memcpy", "mis11"),
    ("memmove_s +1/+2", "copy/memmove_s", "copy/memcpy", "mis12"),
    ("memmove16_s back", "copy/memmove16_s", "copy/memcpy", "backward"),
    ("memmove32_s back", "copy/memmove32_s", "copy/memcpy", "backward"),
    ("memset_s", "fill/memset_s", "fill/memset", "aligned"),
    ("memset_s +1", "fill/memset_s", "fill/memset", "mis11"),
    ("memset16_s", "fill/memset16_s", "fill/memset", "aligned"),
    ("memset32_s", "fill/memset32_s", "fill/memset", "aligned"),
    ("set", "fill/mem_prim_set", "fill/memset", "aligned"),
    ("set +1", "fill/mem_prim_set", "fill/memset", "mis11"),
    ("set16", "fill/mem_prim_set16", "fill/memset", "aligned"),
    ("set32", "fill/mem_prim_set32", "fill/memset", "aligned"),
]
TABLES = [("copies over memcpy", COPIES), ("moves over memcpy, fills over memset", MOVES_AND_FILLS)]

NAME = re.compile(r"^(copy|fill)/([a-z0-9_]+)/([a-z0-9]+)/([0-9]+)")


def load(path):
    """Median bytes per second keyed by (benchmark, layout, size)."""
    with open(path) as f:
        data = json.load(f)
    samples = defaultdict(list)
    for b in data["benchmarks"]:
        if b.get("run_type", "iteration") != "iteration" or "bytes_per_second" not in b:
            continue
        m = NAME.match(b["name"])
        if m:
            key = (f"{m.group(1)}/{m.group(2)}", m.group(3), int(m.group(4)))
            samples[key].append(b["bytes_per_second"])
    return {k: statistics.median(v) for k, v in samples.items()}


def ratio(tp, bench, ref, layout, size):
    a, b = tp.get((bench, layout, size)), tp.get((ref, layout, size))
    return a / b if a and b else None


def size_label(n):
    for unit, scale in (("MiB", 1 << 20), ("KiB", 1 << 10)):
        if n >= scale:
            return f"{n // scale} {unit}"
    return f"{n} B"


def table(tp, columns):
    sizes = sorted({s for (_, _, s) in tp})
    lines = ["| size | " + " | ".join(c[0] for c in columns) + " |",
             "|---" * (len(columns) + 1) + "|"]
    for s in sizes:
        cells = []
        for _, bench, ref, layout in columns:
            r = ratio(tp, bench, ref, layout, s)
            cells.append(f"{r:.2f}" if r else "")
        lines.append(f"| {size_label(s)} | " + " | ".join(cells) + " |")
    return "\n".join(lines)


def svg(runs):
    """Each checked copy's ratio over memcpy against size, one panel per width, one line per
    compiler and layout, beside the check-then-memmove comparator of each run."""
    panels = [("memcpy_s", "copy/memcpy_s", "copy/check_memmove"),
              ("memcpy16_s", "copy/memcpy16_s", "copy/check_memmove16"),
              ("memcpy32_s", "copy/memcpy32_s", "copy/check_memmove32")]
    colours = ["#1f77b4", "#ff7f0e", "#2ca02c", "#d62728"]
    sizes = sorted({s for _, tp in runs for (_, _, s) in tp})
    ymax = 2.0
    pw, ph, ml, mt, mb = 300, 220, 45, 30, 45
    width = ml + len(panels) * (pw + 40)
    height = mt + ph + mb + 20 * (len(runs) + 1) + 10
    out = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
           f'font-family="sans-serif" font-size="11">',
           f'<rect width="{width}" height="{height}" fill="white"/>']

    def x(i, x0):
        return x0 + pw * i / max(1, len(sizes) - 1)

    def y(v):
        return mt + ph * (1 - min(max(v, 0.0), ymax) / ymax)

    for p, (title, bench, comparator) in enumerate(panels):
        x0 = ml + p * (pw + 40)
        out.append(f'<text x="{x0 + pw / 2}" y="{mt - 10}" text-anchor="middle" '
                   f'font-size="13">{title} over memcpy</text>')
        out.append(f'<rect x="{x0}" y="{mt}" width="{pw}" height="{ph}" fill="none" '
                   f'stroke="#888"/>')
        for g in (0.5, 1.0, 1.5, 2.0):
            yy = y(g)
            stroke = "#888" if g == 1.0 else "#ddd"
            out.append(f'<line x1="{x0}" x2="{x0 + pw}" y1="{yy}" y2="{yy}" stroke="{stroke}"/>')
            if p == 0:
                out.append(f'<text x="{x0 - 5}" y="{yy + 4}" text-anchor="end">{g:g}</text>')
        for i, s in enumerate(sizes):
            if i % 3 == 0:
                out.append(f'<text x="{x(i, x0)}" y="{mt + ph + 15}" text-anchor="middle">'
                           f'{size_label(s).replace(" ", "")}</text>')
        for r, (label, tp) in enumerate(runs):
            colour = colours[r % len(colours)]
            for b, layout, dash, w in ((bench, "aligned", "", 2), (bench, "backward", "6,3", 2),
                                       (comparator, "aligned", "2,2", 1)):
                pts = []
                for i, s in enumerate(sizes):
                    v = ratio(tp, b, "copy/memcpy", layout, s)
                    if v:
                        pts.append(f"{x(i, x0):.1f},{y(v):.1f}")
                if pts:
                    out.append(f'<polyline points="{" ".join(pts)}" fill="none" '
                               f'stroke="{colour}" stroke-width="{w}" '
                               f'stroke-dasharray="{dash}"/>')
    out.append(f'<text x="12" y="{mt + ph / 2}" transform="rotate(-90 12 {mt + ph / 2})" '
               f'text-anchor="middle">ratio over memcpy</text>')
    ly = mt + ph + 35
    for r, (label, _) in enumerate(runs):
        colour = colours[r % len(colours)]
        for k, (text, dash, w) in enumerate(((f"{label}: checked copy, dest below src", "", 2),
                                             (f"{label}: checked copy, dest above src", "6,3", 2),
                                             (f"{label}: check, then memmove", "2,2", 1))):
            xx = ml + k * 300
            yy = ly + 20 * r
            out.append(f'<line x1="{xx}" x2="{xx + 25}" y1="{yy}" y2="{yy}" stroke="{colour}" '
                       f'stroke-width="{w}" stroke-dasharray="{dash}"/>')
            out.append(f'<text x="{xx + 30}" y="{yy + 4}">{text}</text>')
    out.append("</svg>")
    return "\n".join(out) + "\n"


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("runs", nargs="+", metavar="LABEL=JSON",
                    help="a label (the compiler) and throughput_bench's JSON output of its build")
    ap.add_argument("--doc", metavar="MARKDOWN",
                    help="file whose tables between the markers <!-- throughput table: begin --> "
                         "and <!-- throughput table: end --> are replaced")
    ap.add_argument("--svg", help="where to write the plot")
    args = ap.parse_args()
    runs = []
    for run in args.runs:
        label, sep, path = run.partition("=")
        if not sep:
            label, path = "", run
        tp = load(path)
        if not tp:
            sys.exit("no throughput results in " + path)
        runs.append((label, tp))
    md = "\n\n".join(f"{label + ', ' if label else ''}{title}:\n\n" + table(tp, columns)
                       for label, tp in runs for title, columns in TABLES)
    print(md)
    if args.svg:
        with open(args.svg, "w") as f:
            f.write(svg(runs))
    if args.doc:
        replace_between_markers(args.doc, "throughput table", md)


if __name__ == "__main__":
    main()

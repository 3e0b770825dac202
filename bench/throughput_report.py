#!/usr/bin/env python3
"""Turns throughput_bench's JSON into the tables and the plots of docs/performance.md.

One run per compiler and library linkage: throughput_bench (the library linked statically) and,
from a build of the shared library, throughput_bench_shared. On one core:

    cmake --preset default && cmake --build --preset default
    cmake --workflow --preset bench-clang
    cmake --workflow --preset bench-shared
    cmake --workflow --preset bench-clang-shared
    core=$(python3 -c 'import os; print(max(os.sched_getaffinity(0)))')
    for run in build/bench/throughput_bench build-bench-clang/bench/throughput_bench \\
               build-bench-shared/bench/throughput_bench_shared \\
               build-bench-clang-shared/bench/throughput_bench_shared; do
        taskset -c $core $run --benchmark_out=${run%%/*}/throughput.json \\
            --benchmark_out_format=json --benchmark_repetitions=5 \\
            --benchmark_enable_random_interleaving=true --benchmark_min_time=0.05
    done
    runs="GCC=build/throughput.json clang=build-bench-clang/throughput.json
          GCC=build-bench-shared/throughput.json clang=build-bench-clang-shared/throughput.json"
    python3 bench/throughput_report.py $runs --family "AMD Zen 5" --doc docs/performance.md \\
        --svg docs/throughput-zen5.svg
    python3 bench/throughput_report.py $runs --family "AMD Zen 5" --summary --doc docs/performance.md

Each ratio is a function's median bytes per second over its C library counterpart's at the same
size and layout, from the same run: above 1 the library is faster. With --statistic best, each
figure is instead the fastest repetition's, which a machine that other work slows down now and
then (a shared one) bends less. Runs given the same label
(the compiler), one with the library static and one shared (as each run's context says), also
give tables of the shared run's ratios over the static run's, each run measured against the C
library in its own process, so that a drift of the machine between the runs cancels out. Each
run's heading also gives what a call into the library cost beside a call within the program
(call/library and call/program): the one difference between a shared and a static library's
success paths. --shortfalls lists every checked function's figure below the targets.

--summary prints instead one small table of the same runs, a row per run and a column per kind of
call (copies, moves, fills, random sizes, constant sizes): each cell the median of the checked
functions' ratios over every size and layout of that kind's table, with the lowest and the
highest. With --family (the processor family the runs come from, such as "AMD Zen 5") the
markers that --doc replaces carry its name, so that one document holds the tables of several.

--quick BENCHMARK runs throughput_bench for a few seconds on one core, at a few sizes of every
case, and prints the summary of that run: a first look at the machine one is on, not a
measurement. Standard library only.
"""
import argparse
import json
import os
import re
import statistics
import subprocess
import sys
import tempfile
from collections import defaultdict

from doc_tables import replace_between_markers

# Each table: a title, the kind of rows, and its columns as (heading, benchmark, reference,
# layout or form, whether the column is a checked function's, which the targets are about).
COPIES = ("copies over memcpy", "size", [
    ("memcpy_s", "copy/memcpy_s", "copy/memcpy", "aligned", True),
    ("memcpy_s back", "copy/memcpy_s", "copy/memcpy", "backward", True),
    ("memcpy_s +1/+1", "copy/memcpy_s", "copy/memcpy", "mis11", True),
    ("memcpy_s +1/+2", "copy/memcpy_s", "copy/memcpy", "mis12", True),
    ("check+memmove", "copy/check_memmove", "copy/memcpy", "aligned", False),
    ("memcpy16_s", "copy/memcpy16_s", "copy/memcpy", "aligned", True),
    ("memcpy16_s back", "copy/memcpy16_s", "copy/memcpy", "backward", True),
    ("check+memmove16", "copy/check_memmove16", "copy/memcpy", "aligned", False),
    ("memcpy32_s", "copy/memcpy32_s", "copy/memcpy", "aligned", True),
    ("memcpy32_s back", "copy/memcpy32_s", "copy/memcpy", "backward", True),
    ("check+memmove32", "copy/check_memmove32", "copy/memcpy", "aligned", False),
])
MOVES = ("moves over memmove", "size", [
    ("memmove_s", "copy/memmove_s", "copy/memmove", "aligned", True),
    ("memmove_s back", "copy/memmove_s", "copy/memmove", "backward", True),
    ("memmove_s +1/+1", "copy/memmove_s", "copy/memmove", "mis11", True),
    ("memmove_s +1/+2", "copy/memmove_s", "copy/memmove", "mis12", True),
    ("memmove_s ovl fwd", "copy/memmove_s", "copy/memmove", "overlap_fwd", True),
    ("memmove_s ovl bwd", "copy/memmove_s", "copy/memmove", "overlap_bwd", True),
    ("memmove16_s back", "copy/memmove16_s", "copy/memmove", "backward", True),
    ("memmove16_s ovl fwd", "copy/memmove16_s", "copy/memmove", "overlap_fwd", True),
    ("memmove16_s ovl bwd", "copy/memmove16_s", "copy/memmove", "overlap_bwd", True),
    ("memmove32_s back", "copy/memmove32_s", "copy/memmove", "backward", True),
    ("memmove32_s ovl fwd", "copy/memmove32_s", "copy/memmove", "overlap_fwd", True),
    ("memmove32_s ovl bwd", "copy/memmove32_s", "copy/memmove", "overlap_bwd", True),
])
FILLS = ("fills over memset", "size", [
    ("memset_s", "fill/memset_s", "fill/memset", "aligned", True),
    ("memset_s +1", "fill/memset_s", "fill/memset", "mis11", True),
    ("memset16_s", "fill/memset16_s", "fill/memset", "aligned", True),
    ("memset32_s", "fill/memset32_s", "fill/memset", "aligned", True),
    ("set", "fill/mem_prim_set", "fill/memset", "aligned", False),
    ("set +1", "fill/mem_prim_set", "fill/memset", "mis11", False),
    ("set16", "fill/mem_prim_set16", "fill/memset", "aligned", False),
    ("set32", "fill/mem_prim_set32", "fill/memset", "aligned", False),
])
RANDOM = ("random sizes over many buffers, each over its C library function", "range", [
    ("memcpy_s", "random/memcpy_s", "random/memcpy", "many", True),
    ("memmove_s", "random/memmove_s", "random/memmove", "many", True),
    ("memset_s", "random/memset_s", "random/memset", "many", True),
])
CONSTANT = ("constant sizes (sizeof an object), each over its C library function", "size", [
    ("memcpy_s", "constant/memcpy_s", "constant/memcpy", "named", True),
    ("memcpy_s via pointers", "constant/memcpy_s", "constant/memcpy", "pointer", True),
    ("memmove_s", "constant/memmove_s", "constant/memmove", "named", True),
    ("memmove_s via pointers", "constant/memmove_s", "constant/memmove", "pointer", True),
    ("memset_s", "constant/memset_s", "constant/memset", "named", True),
    ("memset_s via pointers", "constant/memset_s", "constant/memset", "pointer", True),
])
TABLES = [COPIES, MOVES, FILLS, RANDOM, CONSTANT]

# The figures the shortfalls are listed against: the C library's speed and 0.9 of it (the floor
# for any point, and the target for a constant size); for a shared run within 5% of the static
# one, and 0.9.
TARGETS = {"ratio": (1.0, 0.9), "shared": (0.95, 0.9)}

UNIT_NS = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}
NAME = re.compile(r"^(copy|fill|random|constant)/([a-z0-9_]+)/([a-z0-9_]+)/([0-9]+)")


class Run:
    """One benchmark run: the median (or best) bytes per second of the repetitions keyed by
    (benchmark, layout, size), and the context it was measured in."""

    def __init__(self, label, path, statistic=statistics.median):
        with open(path) as f:
            data = json.load(f)
        samples, calls = defaultdict(list), defaultdict(list)
        for b in data.get("benchmarks", []):
            if b.get("run_type", "iteration") != "iteration":
                continue
            if b["name"] in ("call/library", "call/program") and "real_time" in b:
                scale = UNIT_NS.get(b.get("time_unit", "ns"), 1)
                calls[b["name"].split("/")[1]].append(b["real_time"] * scale)
            if "bytes_per_second" not in b:
                continue
            m = NAME.match(b["name"])
            if m:
                key = (f"{m.group(1)}/{m.group(2)}", m.group(3), int(m.group(4)))
                samples[key].append(b["bytes_per_second"])
        self.tp = {k: statistic(v) for k, v in samples.items()}
        self.repetitions = max((len(v) for v in samples.values()), default=0)
        # Nanoseconds per call, the best the fastest (a time, where the others are rates).
        fastest = min if statistic is max else statistic
        self.call_ns = {k: fastest(v) for k, v in calls.items()}
        self.context = data.get("context", {})
        self.linkage = self.context.get("checked_mem_library", "static")
        self.label = label or self.context.get("compiler", "").split(" ")[0]
        self.path = path

    def ratio(self, bench, ref, layout, size):
        a, b = self.tp.get((bench, layout, size)), self.tp.get((ref, layout, size))
        return a / b if a and b else None

    def sizes(self, group):
        return sorted({s for (bench, _, s) in self.tp if bench.startswith(group + "/")})

    def machine(self):
        """What the run was measured on, in words."""
        c = self.context
        cpu = c.get("cpu_model", "an unknown processor")
        details = [c[k] for k in ("cpu_signature",) if c.get(k)]
        if c.get("cpu_features"):
            details.append("with " + c["cpu_features"])
        if c.get("cpu_features_absent"):
            details.append("without " + c["cpu_features_absent"])
        if c.get("cache_sizes"):
            details.append(c["cache_sizes"])
        text = cpu + (f" ({'; '.join(details)})" if details else "")
        if c.get("c_library"):
            text += f", against {c['c_library']}"
        return text

    def processor(self):
        """The processor and the kernels the library chose on it, in a few words."""
        c = self.context
        cpu = c.get("cpu_model", "an unknown processor")
        if c.get("cpu_signature"):
            cpu += f" ({c['cpu_signature']})"
        if c.get("checked_mem_kernels"):
            cpu += f", kernels {c['checked_mem_kernels']}"
        return cpu

    def calls(self):
        """What a call into the library cost beside one within the program, in words, or ""."""
        lib, prog = self.call_ns.get("library"), self.call_ns.get("program")
        if lib is None or prog is None:
            return ""
        return (f" A call through a pointer of a function that returns at once took {lib:.2f} ns "
                f"into the library and {prog:.2f} ns within the program.")


def size_label(n):
    for unit, scale in (("MiB", 1 << 20), ("KiB", 1 << 10)):
        if n >= scale:
            return f"{n // scale} {unit}"
    return f"{n} B"


def row_label(kind, n):
    return f"1-{n} B" if kind == "range" else size_label(n)


def group_of(columns):
    return columns[0][1].split("/")[0]


def figures(table, figure):
    """The table's rows: (size, [cell per column]), each cell figure(column, size) or None; no
    row without a figure."""
    _, _, columns = table
    rows = [(s, [figure(c, s) for c in columns]) for s in figure.sizes(group_of(columns))]
    return [(s, cells) for s, cells in rows if any(cells)]


def markdown(title, table, rows):
    _, kind, columns = table
    lines = [f"{title}:", "", "| size | " + " | ".join(c[0] for c in columns) + " |",
             "|---" * (len(columns) + 1) + "|"]
    for s, cells in rows:
        lines.append(f"| {row_label(kind, s)} | "
                     + " | ".join(f"{r:.2f}" if r else "" for r in cells) + " |")
    return "\n".join(lines)


class RunFigures:
    """A run's ratios to the C library."""

    def __init__(self, run):
        self.run = run

    def sizes(self, group):
        return self.run.sizes(group)

    def __call__(self, column, size):
        _, bench, ref, layout, _ = column
        return self.run.ratio(bench, ref, layout, size)


class SharedOverStatic:
    """The shared run's ratios to the C library over the static run's."""

    def __init__(self, shared, static):
        self.shared, self.static = shared, static

    def sizes(self, group):
        return sorted(set(self.shared.sizes(group)) & set(self.static.sizes(group)))

    def __call__(self, column, size):
        _, bench, ref, layout, _ = column
        a = self.shared.ratio(bench, ref, layout, size)
        b = self.static.ratio(bench, ref, layout, size)
        return a / b if a and b else None


def sections(runs):
    """Every block of the report: (heading, [(title, table, rows, target kind)])."""
    out = []
    for run in runs:
        compiler = run.context.get("compiler", "").strip()
        heading = (f"{run.label}, {run.linkage} library ({compiler}), "
                   f"measured on {run.machine()}.{run.calls()}")
        figure = RunFigures(run)
        out.append((heading, [(f"{run.label}, {run.linkage}, {t[0]}", t, rows, "ratio")
                              for t in TABLES if (rows := figures(t, figure))]))
    for label in dict.fromkeys(r.label for r in runs):
        static = [r for r in runs if r.label == label and r.linkage == "static"]
        shared = [r for r in runs if r.label == label and r.linkage == "shared"]
        if static and shared:
            heading = (f"{label}, the shared library over the static one: each figure the shared "
                       f"run's ratio over the static run's.")
            figure = SharedOverStatic(shared[0], static[0])
            out.append((heading, [(f"{label}, shared over static, {t[0]}", t, rows, "shared")
                                  for t in TABLES if (rows := figures(t, figure))]))
    return out


def report(blocks):
    parts = []
    for heading, tables in blocks:
        parts.append(heading)
        parts.extend(markdown(title, table, rows) for title, table, rows, _ in tables)
    return "\n\n".join(parts)


def shortfalls(blocks):
    """Every checked function's figure below its target, and below the floor no point may pass."""
    lines = []
    for _, tables in blocks:
        for title, (_, kind, columns), rows, target_kind in tables:
            target, floor = TARGETS[target_kind]
            points = [(c[0], s, r) for s, cells in rows for c, r in zip(columns, cells)
                      if c[4] and r is not None]
            for limit in (target, floor):
                below = [f"{name} {row_label(kind, s)} {r:.2f}" for name, s, r in points
                         if r < limit]
                lines.append(f"{title}: {len(below)} of {len(points)} below {limit:.2f}"
                             + (": " + ", ".join(below) if below else ""))
    return "\n".join(lines)


# The summary's columns: a kind of call and the table whose checked functions it sums up.
SUMMARY = [("copies", COPIES), ("moves", MOVES), ("fills", FILLS), ("random sizes", RANDOM),
           ("constant sizes", CONSTANT)]


def summary_cell(run, table):
    """The median of the run's checked functions' ratios in TABLE, with the lowest and the
    highest, or "" where the run has none."""
    _, _, columns = table
    values = [r for _, cells in figures(table, RunFigures(run))
              for c, r in zip(columns, cells) if c[4] and r is not None]
    if not values:
        return ""
    return f"{statistics.median(values):.2f} ({min(values):.2f}-{max(values):.2f})"


def summary(runs, statistic):
    """What the runs were measured on and when, and one row of medians per run."""
    dates = sorted({r.context["date"][:10] for r in runs if r.context.get("date")})
    machines = list(dict.fromkeys(r.processor() for r in runs))
    reps = max(r.repetitions for r in runs)
    how = ("one repetition each" if reps <= 1 else
           f"the best of {reps} repetitions" if statistic == "best" else
           f"medians of {reps} repetitions")
    lines = [f"Measured {' to '.join(dates[::max(1, len(dates) - 1)]) or 'on an unknown date'} "
             f"on {'; '.join(machines)}. Each cell is the median of the checked functions' "
             f"ratios to the C library over every size and layout of its kind ({how}), "
             f"lowest and highest in brackets; above 1.00 the library is faster.",
             "", "| build | " + " | ".join(name for name, _ in SUMMARY) + " |",
             "|---" * (len(SUMMARY) + 1) + "|"]
    for run in runs:
        lines.append(f"| {run.label}, {run.linkage} | "
                     + " | ".join(summary_cell(run, t) for _, t in SUMMARY) + " |")
    return "\n".join(lines)


# A few sizes of every case, each for a few milliseconds: about two seconds in all.
QUICK = ["--benchmark_filter=^(copy|fill|random|constant)/.*/(16|256|2048|65536)$",
         "--benchmark_min_time=0.005"]


def quick(benchmark):
    """Runs BENCHMARK with QUICK on the last core this process may use; its Run."""
    core = max(os.sched_getaffinity(0))
    with tempfile.TemporaryDirectory() as scratch:
        out = os.path.join(scratch, "quick.json")
        run = subprocess.run([benchmark, *QUICK, "--benchmark_out=" + out,
                              "--benchmark_out_format=json"],
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                             preexec_fn=lambda: os.sched_setaffinity(0, {core}))
        if run.returncode != 0:
            sys.exit(f"{benchmark} exited with {run.returncode}:\n{run.stderr}")
        return Run("", out), core


def svg(runs):
    """Each checked copy's ratio over memcpy against size, one panel per width, one line per
    run and layout, beside the check-then-memmove comparator of each run."""
    panels = [("memcpy_s", "copy/memcpy_s", "copy/check_memmove"),
              ("memcpy16_s", "copy/memcpy16_s", "copy/check_memmove16"),
              ("memcpy32_s", "copy/memcpy32_s", "copy/check_memmove32")]
    colours = ["#1f77b4", "#ff7f0e", "#2ca02c", "#d62728"]
    sizes = sorted({s for run in runs for s in run.sizes("copy")})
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
        for r, run in enumerate(runs):
            colour = colours[r % len(colours)]
            for b, layout, dash, w in ((bench, "aligned", "", 2), (bench, "backward", "6,3", 2),
                                       (comparator, "aligned", "2,2", 1)):
                pts = []
                for i, s in enumerate(sizes):
                    v = run.ratio(b, "copy/memcpy", layout, s)
                    if v:
                        pts.append(f"{x(i, x0):.1f},{y(v):.1f}")
                if pts:
                    out.append(f'<polyline points="{" ".join(pts)}" fill="none" '
                               f'stroke="{colour}" stroke-width="{w}" '
                               f'stroke-dasharray="{dash}"/>')
    out.append(f'<text x="12" y="{mt + ph / 2}" transform="rotate(-90 12 {mt + ph / 2})" '
               f'text-anchor="middle">ratio over memcpy</text>')
    ly = mt + ph + 35
    for r, run in enumerate(runs):
        colour = colours[r % len(colours)]
        name = f"{run.label}, {run.linkage}"
        for k, (text, dash, w) in enumerate(((f"{name}: checked copy, dest below src", "", 2),
                                             (f"{name}: checked copy, dest above src", "6,3", 2),
                                             (f"{name}: check, then memmove", "2,2", 1))):
            xx = ml + k * 300
            yy = ly + 20 * r
            out.append(f'<line x1="{xx}" x2="{xx + 25}" y1="{yy}" y2="{yy}" stroke="{colour}" '
                       f'stroke-width="{w}" stroke-dasharray="{dash}"/>')
            out.append(f'<text x="{xx + 30}" y="{yy + 4}">{text}</text>')
    out.append("</svg>")
    return "\n".join(out) + "\n"


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("runs", nargs="*", metavar="LABEL=JSON",
                    help="a label (the compiler) and a JSON output of throughput_bench or "
                         "throughput_bench_shared from that compiler's build")
    ap.add_argument("--doc", metavar="MARKDOWN",
                    help="file whose tables between the markers <!-- throughput table: begin --> "
                         "and <!-- throughput table: end --> are replaced")
    ap.add_argument("--svg", help="where to write the plot (of the static runs)")
    ap.add_argument("--statistic", choices=("median", "best"), default="median",
                    help="each figure the median of the repetitions (the default) or the best")
    ap.add_argument("--shortfalls", action="store_true",
                    help="after the tables, list the checked functions' figures below target")
    ap.add_argument("--summary", action="store_true",
                    help="print (and with --doc write) the one small table of medians instead")
    ap.add_argument("--family", metavar="NAME",
                    help="the processor family of the runs, which names the markers of --doc: "
                         "<!-- throughput table, NAME: begin --> and so on")
    ap.add_argument("--quick", metavar="BENCHMARK",
                    help="run throughput_bench for a few seconds and print its summary")
    args = ap.parse_args()
    if args.quick:
        run, core = quick(args.quick)
        if not run.tp:
            sys.exit("no throughput results from " + args.quick)
        print(f"Throughput for a few seconds on core {core}: a first look, not a measurement "
              f"(docs/performance.md has those).")
        print(summary([run], "median"))
        return
    if not args.runs:
        ap.error("give a run (LABEL=JSON) or --quick")
    suffix = f", {args.family}" if args.family else ""
    runs = []
    for label_and_path in args.runs:
        label, sep, path = label_and_path.partition("=")
        if not sep:
            label, path = "", label_and_path
        run = Run(label, path, statistics.median if args.statistic == "median" else max)
        if not run.tp:
            sys.exit("no throughput results in " + path)
        runs.append(run)
    if args.summary:
        md = summary(runs, args.statistic)
        print(md)
        if args.doc:
            replace_between_markers(args.doc, "throughput summary" + suffix, md)
        return
    blocks = sections(runs)
    md = report(blocks)
    print(md)
    if args.shortfalls:
        print("\n" + shortfalls(blocks))
    if args.svg:
        with open(args.svg, "w") as f:
            f.write(svg([r for r in runs if r.linkage == "static"] or runs))
    if args.doc:
        replace_between_markers(args.doc, "throughput table" + suffix, md)


if __name__ == "__main__":
    main()

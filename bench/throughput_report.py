#!/usr/bin/env python3
"""Turns throughput_bench's JSON output into the README's ratio table and docs/throughput.svg.

    build/bench/throughput_bench --benchmark_out=build/throughput.json \
        --benchmark_out_format=json --benchmark_repetitions=7 \
        --benchmark_enable_random_interleaving=true --benchmark_min_time=0.05
    python3 bench/throughput_report.py build/throughput.json --readme README.md \
        --svg docs/throughput.svg

Each ratio is a checked copy's (or fill's) median bytes per second over memcpy's (or memset's)
at the same size and layout, from the same run. Standard library only.
"""
import argparse
import json
import math
import re
import statistics
import sys
from collections import defaultdict

BEGIN, END = "<!-- throughput table: begin -->", "<!-- throughput table: end -->"

# (column heading, benchmark, reference, layout)
COLUMNS = [
    ("memcpy_s", "copy/memcpy_s", "copy/memcpy", "aligned"),
    ("memcpy_s back", "copy/memcpy_s", "copy/memcpy", "backward"),
    ("memcpy_s +1/+1", "copy/memcpy_s", "copy/memcpy", "mis11"),
    ("memcpy_s +1/+2", "copy/memcpy_s", "copy/memcpy", "mis12"),
    ("memcpy16_s", "copy/memcpy16_s", "copy/memcpy", "aligned"),
    ("memcpy16_s back", "copy/memcpy16_s", "copy/memcpy", "backward"),
    ("memcpy32_s", "copy/memcpy32_s", "copy/memcpy", "aligned"),
    ("memcpy32_s back", "copy/memcpy32_s", "copy/memcpy", "backward"),
    ("set", "fill/mem_prim_set", "fill/memset", "aligned"),
    ("set +1", "fill/mem_prim_set", "fill/memset", "mis11"),
    ("set16", "fill/mem_prim_set16", "fill/memset", "aligned"),
    ("set32", "fill/mem_prim_set32", "fill/memset", "aligned"),
]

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


def size_label(n):
    for unit, scale in (("MiB", 1 << 20), ("KiB", 1 << 10)):
        if n >= scale:
            return f"{n // scale} {unit}"
    return f"{n} B"


def table(tp):
    sizes = sorted({s for (_, _, s) in tp})
    lines = ["| size | " + " | ".join(c[0] for c in COLUMNS) + " |",
             "|---" * (len(COLUMNS) + 1) + "|"]
    for s in sizes:
        cells = []
        for _, bench, ref, layout in COLUMNS:
            a, b = tp.get((bench, layout, s)), tp.get((ref, layout, s))
            cells.append(f"{a / b:.2f}" if a and b else "")
        lines.append(f"| {size_label(s)} | " + " | ".join(cells) + " |")
    return "\n".join(lines)


def svg(tp):
    """Throughput against size, one panel per checked copy, each beside memcpy."""
    panels = [("memcpy_s", "copy/memcpy_s"), ("memcpy16_s", "copy/memcpy16_s"),
              ("memcpy32_s", "copy/memcpy32_s")]
    series = [("aligned", "#1f77b4", ""), ("backward", "#ff7f0e", "6,3")]  # checked copy's colour
    sizes = sorted({s for (_, _, s) in tp})
    top = max(v for v in tp.values()) / 1e9
    ymax = 10 ** math.ceil(math.log10(top)) if top > 0 else 1
    ymin = ymax / 1e3
    pw, ph, ml, mt, mb = 300, 220, 55, 30, 45
    width, height = ml + len(panels) * (pw + 50), mt + ph + mb + 30
    out = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
           f'font-family="sans-serif" font-size="11">',
           f'<rect width="{width}" height="{height}" fill="white"/>']

    def x(i, x0):
        return x0 + pw * i / max(1, len(sizes) - 1)

    def y(v):
        v = min(max(v, ymin), ymax)
        return mt + ph * (1 - (math.log10(v) - math.log10(ymin)) /
                          (math.log10(ymax) - math.log10(ymin)))

    for p, (title, bench) in enumerate(panels):
        x0 = ml + p * (pw + 50)
        out.append(f'<text x="{x0 + pw / 2}" y="{mt - 10}" text-anchor="middle" '
                   f'font-size="13">{title} beside memcpy</text>')
        out.append(f'<rect x="{x0}" y="{mt}" width="{pw}" height="{ph}" fill="none" '
                   f'stroke="#888"/>')
        for e in range(int(math.log10(ymin)), int(math.log10(ymax)) + 1):
            yy = y(10 ** e)
            out.append(f'<line x1="{x0}" x2="{x0 + pw}" y1="{yy}" y2="{yy}" stroke="#ddd"/>')
            if p == 0:
                out.append(f'<text x="{x0 - 5}" y="{yy + 4}" text-anchor="end">'
                           f'{10 ** e:g}</text>')
        for i, s in enumerate(sizes):
            if i % 2 == 0:
                out.append(f'<text x="{x(i, x0)}" y="{mt + ph + 15}" text-anchor="middle">'
                           f'{size_label(s).replace(" ", "")}</text>')
        for layout, colour, dash in series:
            for label, b, width_ in ((title, bench, 2), ("memcpy", "copy/memcpy", 1)):
                pts = [(x(i, x0), y(tp[(b, layout, s)] / 1e9)) for i, s in enumerate(sizes)
                       if (b, layout, s) in tp]
                if not pts:
                    continue
                c = colour if b == bench else ("#2ca02c" if layout == "aligned" else "#9467bd")
                d = " ".join(f"{px:.1f},{py:.1f}" for px, py in pts)
                out.append(f'<polyline points="{d}" fill="none" stroke="{c}" '
                           f'stroke-width="{width_}" stroke-dasharray="{dash}"/>')
    out.append(f'<text x="14" y="{mt + ph / 2}" transform="rotate(-90 14 {mt + ph / 2})" '
               f'text-anchor="middle">GB/s (log)</text>')
    legend = [("checked copy, dest below src", "#1f77b4", ""),
              ("checked copy, dest above src", "#ff7f0e", "6,3"),
              ("memcpy, same buffers (dest below)", "#2ca02c", ""),
              ("memcpy, same buffers (dest above)", "#9467bd", "6,3")]
    lx, ly = ml, mt + ph + 35
    for i, (text, colour, dash) in enumerate(legend):
        xx = lx + i * 250
        out.append(f'<line x1="{xx}" x2="{xx + 25}" y1="{ly}" y2="{ly}" stroke="{colour}" '
                   f'stroke-width="2" stroke-dasharray="{dash}"/>')
        out.append(f'<text x="{xx + 30}" y="{ly + 4}">{text}</text>')
    out.append("</svg>")
    return "\n".join(out) + "\n"


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("json", help="throughput_bench output (--benchmark_out_format=json)")
    ap.add_argument("--readme", help="file whose table between the markers is replaced")
    ap.add_argument("--svg", help="where to write the plot")
    args = ap.parse_args()
    tp = load(args.json)
    if not tp:
        sys.exit("no throughput results in " + args.json)
    md = table(tp)
    print(md)
    if args.svg:
        with open(args.svg, "w") as f:
            f.write(svg(tp))
    if args.readme:
        with open(args.readme) as f:
            text = f.read()
        if BEGIN not in text or END not in text:
            sys.exit(f"{args.readme} lacks the markers {BEGIN} and {END}")
        head, rest = text.split(BEGIN, 1)
        _, tail = rest.split(END, 1)
        with open(args.readme, "w") as f:
            f.write(head + BEGIN + "\n" + md + "\n" + END + tail)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Runs bench/throughput_report.py on a throughput_bench JSON file as a user would and checks
all three of its products: the table it prints, the tables it replaces between the markers of
(a copy of) docs/performance.md and nothing else there, and the SVG plot.

    throughput_report_test.py REPORT_SCRIPT BENCH_JSON SCRATCH_DIR PERFORMANCE_MD
"""
import json
import os
import re
import sys
import xml.etree.ElementTree as ET

from doc_table_check import run_on_copy


def fail(msg):
    sys.exit("throughput_report_test: " + msg)


def size_labels(bench_json):
    """The table's row labels for the sizes in the run, smallest first."""
    with open(bench_json) as f:
        names = [b["name"] for b in json.load(f)["benchmarks"]]
    sizes = sorted({int(m.group(1)) for n in names if (m := re.search(r"/([0-9]+)$", n))})
    if not sizes:
        fail("no sizes in " + bench_json)
    return [f"{n >> 20} MiB" if n >= 1 << 20 else f"{n >> 10} KiB" if n >= 1 << 10 else f"{n} B"
            for n in sizes]


def check_tables(md, labels):
    """Every table the report prints: a heading, a rule and one row of positive ratios per size."""
    tables, current = [], []
    for line in md.strip().splitlines():
        if line.startswith("|"):
            current.append(line)
        elif current:
            tables.append(current)
            current = []
    if current:
        tables.append(current)
    if not tables:
        fail(f"no table in the report:\n{md}")
    for lines in tables:
        if len(lines) != 2 + len(labels):
            fail(f"expected a heading, a rule and {len(labels)} rows, got:\n" + "\n".join(lines))
        heading = [c.strip() for c in lines[0].strip("|").split("|")]
        if heading[0] != "size" or len(heading) < 2:
            fail("bad heading: " + lines[0])
        for line, label in zip(lines[2:], labels):
            cells = [c.strip() for c in line.strip("|").split("|")]
            if cells[0] != label or len(cells) != len(heading):
                fail(f"row for {label} has the wrong shape: {line}")
            for name, cell in zip(heading[1:], cells[1:]):
                if not re.fullmatch(r"[0-9]+\.[0-9]{2}", cell) or float(cell) <= 0:
                    fail(f"{label}, {name}: no ratio in '{cell}'")


def main():
    script, bench_json, scratch, doc = sys.argv[1:5]
    os.makedirs(scratch, exist_ok=True)
    plot = os.path.join(scratch, "throughput.svg")
    printed = run_on_copy([script, bench_json, "--svg", plot], doc, "throughput table", scratch)
    labels = size_labels(bench_json)
    check_tables(printed, labels)

    root = ET.parse(plot).getroot()
    if not root.tag.endswith("svg"):
        fail("the plot is not an SVG document")
    lines = [e for e in root.iter() if e.tag.endswith("polyline")]
    if not lines:
        fail("the plot has no data series")
    for e in lines:
        points = e.get("points", "").split()
        if len(points) != len(labels):
            fail(f"a series has {len(points)} points, expected one per size: {e.attrib}")
        for p in points:
            x, y = (float(v) for v in p.split(","))
            if not (0 <= x <= float(root.get("width")) and 0 <= y <= float(root.get("height"))):
                fail(f"point {p} lies outside the plot")
    print(f"report ok: {len(labels)} rows, {len(lines)} series")


if __name__ == "__main__":
    main()

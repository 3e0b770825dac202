#!/usr/bin/env python3
"""Runs bench/throughput_report.py as a user would and checks what it makes.

On two fixed runs (a static and a shared one of one compiler) whose every figure is known: the
heading that names the machine, each ratio (a median of the repetitions, or the best of them;
aggregates ignored), the blank cells, the shared-over-static tables, the shortfalls against the
targets, the tables it replaces between the markers of (a copy of) docs/performance.md and
nothing else there, the SVG plot, and the summary (--summary): each cell the median, lowest and
highest of a run's checked functions in one kind of table, between its own markers.

--quick, with a stand-in for the benchmark that writes the smoke run's JSON: the options it is
given and the summary it prints.

On the benchmark's smoke run: that every column of every table, and every cell of the summary,
finds its benchmarks, so that the script and the benchmark's names cannot drift apart. Its figures come from a run far too short
to mean anything and are not looked at.

    throughput_report_test.py REPORT_SCRIPT SMOKE_JSON SCRATCH_DIR PERFORMANCE_MD
"""
import json
import os
import re
import subprocess
import sys
import xml.etree.ElementTree as ET

from doc_table_check import run_on_copy

CONTEXT = {
    "cpu_model": "Test CPU 9000",
    "cpu_signature": "family 1 model 2 stepping 3",
    "cpu_features": "avx2 erms",
    "cpu_features_absent": "avx512f fsrm",
    "cache_sizes": "L1d 32 KiB, L2 512 KiB, L3 16 MiB",
    "c_library": "glibc 9.99",
    "compiler": "GCC 99.1",
    "date": "2099-01-02T03:04:05+00:00",
    "checked_mem_kernels": "test_kernels: test vectors",
}

# Bytes per second of each repetition, by benchmark. Static run:
STATIC = {
    # median 1.5 (the mean would be 1.33); an aggregate entry of 9e9 is added below
    "copy/memcpy_s/aligned/16": [2e9, 0.5e9, 1.5e9],
    "copy/memcpy/aligned/16": [1e9, 1e9, 1e9],
    "copy/check_memmove/aligned/16": [0.5e9],  # not a checked function: no shortfall
    "copy/memcpy_s/mis11/16": [1.4e9],
    "copy/memcpy/mis11/16": [1e9],
    "copy/memcpy_s/aligned/4096": [3.6e9],  # 0.90: below 1.0, not below 0.9
    "copy/memcpy/aligned/4096": [4e9],
    "copy/memmove_s/overlap_bwd/16": [0.8e9],
    "copy/memmove/overlap_bwd/16": [1e9],
    "fill/memset_s/aligned/16": [1.25e9],
    "fill/memset/aligned/16": [1e9],
    "random/memcpy_s/many/16": [0.25e9],
    "random/memcpy/many/16": [1e9],
    "random/memset_s/many/2048": [1e9],
    "random/memset/many/2048": [2e9],
    "constant/memcpy_s/named/8": [1e9],
    "constant/memcpy/named/8": [10e9],
}
# Shared run, on a machine running twice as fast: memcpy_s 16 B at 1.2 of memcpy, 0.80 of the
# static run's 1.5; constant 8 B at 0.08, 0.80 of the static run's 0.10.
SHARED = {
    "copy/memcpy_s/aligned/16": [2.4e9],
    "copy/memcpy/aligned/16": [2e9],
    "constant/memcpy_s/named/8": [1.6e9],
    "constant/memcpy/named/8": [20e9],
}

# Nanoseconds per call of each repetition, shared run only: median 2.50 and 1.60, best 2.40.
SHARED_CALLS = {"call/library": [2.5, 2.4, 2.6], "call/program": [1.6, 1.7, 1.6]}
CALLS = {"median": " A call through a pointer of a function that returns at once took 2.50 ns into "
                   "the library and 1.60 ns within the program.",
         "best": " A call through a pointer of a function that returns at once took 2.40 ns into "
                 "the library and 1.60 ns within the program."}

HEADING = ("GCC, {} library (GCC 99.1), measured on Test CPU 9000 (family 1 model 2 stepping 3; "
           "with avx2 erms; without avx512f fsrm; L1d 32 KiB, L2 512 KiB, L3 16 MiB), "
           "against glibc 9.99.")

# (table, row, column): the cell. Every other cell of these rows is blank.
CELLS = {
    ("GCC, static, copies over memcpy", "16 B", "memcpy_s"): "1.50",
    ("GCC, static, copies over memcpy", "16 B", "check+memmove"): "0.50",
    ("GCC, static, copies over memcpy", "16 B", "memcpy_s +1/+1"): "1.40",
    ("GCC, static, copies over memcpy", "4 KiB", "memcpy_s"): "0.90",
    ("GCC, static, moves over memmove", "16 B", "memmove_s ovl bwd"): "0.80",
    ("GCC, static, fills over memset", "16 B", "memset_s"): "1.25",
    ("GCC, static, random sizes over many buffers, each over its C library function", "1-16 B",
     "memcpy_s"): "0.25",
    ("GCC, static, random sizes over many buffers, each over its C library function",
     "1-2048 B", "memset_s"): "0.50",
    ("GCC, static, constant sizes (sizeof an object), each over its C library function", "8 B",
     "memcpy_s"): "0.10",
    ("GCC, shared, copies over memcpy", "16 B", "memcpy_s"): "1.20",
    ("GCC, shared, constant sizes (sizeof an object), each over its C library function", "8 B",
     "memcpy_s"): "0.08",
    ("GCC, shared over static, copies over memcpy", "16 B", "memcpy_s"): "0.80",
    ("GCC, shared over static, constant sizes (sizeof an object), each over its C library "
     "function", "8 B", "memcpy_s"): "0.80",
}
ROWS = {
    "GCC, static, copies over memcpy": ["16 B", "4 KiB"],
    "GCC, static, moves over memmove": ["16 B"],
    "GCC, static, fills over memset": ["16 B"],
    "GCC, static, random sizes over many buffers, each over its C library function":
        ["1-16 B", "1-2048 B"],
    "GCC, static, constant sizes (sizeof an object), each over its C library function": ["8 B"],
    "GCC, shared, copies over memcpy": ["16 B"],
    "GCC, shared, constant sizes (sizeof an object), each over its C library function": ["8 B"],
    "GCC, shared over static, copies over memcpy": ["16 B"],
    "GCC, shared over static, constant sizes (sizeof an object), each over its C library "
    "function": ["8 B"],
}
# The summary of the two runs: median (lowest-highest) of the checked functions' cells above,
# the three copies (1.50, 1.40, 0.90) giving 1.40 (their mean would be 1.27), the two random ones
# (0.25, 0.50) 0.38; check+memmove's 0.50 is no checked function's.
SUMMARY_HEADING = ("Measured 2099-01-02 on Test CPU 9000 (family 1 model 2 stepping 3), kernels "
                   "test_kernels: test vectors. Each cell is the median of the checked functions' "
                   "ratios to the C library over every size and layout of its kind (medians of 3 "
                   "repetitions), lowest and highest in brackets; above 1.00 the library is "
                   "faster.")
SUMMARY_TABLE = [
    "| build | copies | moves | fills | random sizes | constant sizes |",
    "|---|---|---|---|---|---|",
    "| GCC, static | 1.40 (0.90-1.50) | 0.80 (0.80-0.80) | 1.25 (1.25-1.25) | 0.38 (0.25-0.50) "
    "| 0.10 (0.10-0.10) |",
    "| GCC, shared | 1.20 (1.20-1.20) |  |  |  | 0.08 (0.08-0.08) |",
]
SUMMARY_CELL = re.compile(r"[0-9]+\.[0-9]{2} \([0-9]+\.[0-9]{2}-[0-9]+\.[0-9]{2}\)")

SHORTFALLS = [
    "GCC, static, copies over memcpy: 1 of 3 below 1.00: memcpy_s 4 KiB 0.90",
    "GCC, static, copies over memcpy: 0 of 3 below 0.90",
    "GCC, static, moves over memmove: 1 of 1 below 1.00: memmove_s ovl bwd 16 B 0.80",
    "GCC, static, moves over memmove: 1 of 1 below 0.90: memmove_s ovl bwd 16 B 0.80",
    "GCC, static, fills over memset: 0 of 1 below 1.00",
    "GCC, static, fills over memset: 0 of 1 below 0.90",
    "GCC, static, random sizes over many buffers, each over its C library function: 2 of 2 "
    "below 1.00: memcpy_s 1-16 B 0.25, memset_s 1-2048 B 0.50",
    "GCC, static, random sizes over many buffers, each over its C library function: 2 of 2 "
    "below 0.90: memcpy_s 1-16 B 0.25, memset_s 1-2048 B 0.50",
    "GCC, static, constant sizes (sizeof an object), each over its C library function: 1 of 1 "
    "below 1.00: memcpy_s 8 B 0.10",
    "GCC, static, constant sizes (sizeof an object), each over its C library function: 1 of 1 "
    "below 0.90: memcpy_s 8 B 0.10",
    "GCC, shared, copies over memcpy: 0 of 1 below 1.00",
    "GCC, shared, copies over memcpy: 0 of 1 below 0.90",
    "GCC, shared, constant sizes (sizeof an object), each over its C library function: 1 of 1 "
    "below 1.00: memcpy_s 8 B 0.08",
    "GCC, shared, constant sizes (sizeof an object), each over its C library function: 1 of 1 "
    "below 0.90: memcpy_s 8 B 0.08",
    "GCC, shared over static, copies over memcpy: 1 of 1 below 0.95: memcpy_s 16 B 0.80",
    "GCC, shared over static, copies over memcpy: 1 of 1 below 0.90: memcpy_s 16 B 0.80",
    "GCC, shared over static, constant sizes (sizeof an object), each over its C library "
    "function: 1 of 1 below 0.95: memcpy_s 8 B 0.80",
    "GCC, shared over static, constant sizes (sizeof an object), each over its C library "
    "function: 1 of 1 below 0.90: memcpy_s 8 B 0.80",
]


def fail(msg):
    sys.exit("throughput_report_test: " + msg)


def write_run(path, figures, linkage, calls=None):
    benchmarks = [{"name": name, "run_type": "iteration", "repetition_index": i,
                   "bytes_per_second": v}
                  for name, values in figures.items() for i, v in enumerate(values)]
    benchmarks += [{"name": name, "run_type": "iteration", "repetition_index": i,
                    "real_time": v / 1e3, "time_unit": "us"}
                   for name, values in (calls or {}).items() for i, v in enumerate(values)]
    benchmarks.append({"name": "copy/memcpy_s/aligned/16_median", "run_type": "aggregate",
                       "aggregate_name": "median", "bytes_per_second": 9e9})
    with open(path, "w") as f:
        json.dump({"context": dict(CONTEXT, checked_mem_library=linkage),
                   "benchmarks": benchmarks}, f)


def run_report(script, *args):
    run = subprocess.run([sys.executable, script, *args], capture_output=True, text=True)
    if run.returncode != 0:
        fail(f"exit status {run.returncode}\n{run.stdout}{run.stderr}")
    return run.stdout


def parse(md):
    """Each table by its title: its headings and its rows by label, each a list of cells."""
    tables, title, lines = {}, None, md.strip().splitlines()
    for i, line in enumerate(lines):
        if line.endswith(":") and i + 2 < len(lines) and lines[i + 2].startswith("| size |"):
            title = line[:-1]
            tables[title] = ([c.strip() for c in lines[i + 2].strip("|").split("|")], {})
        elif line.startswith("| ") and not line.startswith("| size |") and title:
            cells = [c.strip() for c in line.strip("|").split("|")]
            if len(cells) != len(tables[title][0]):
                fail(f"{title}: row of the wrong shape: {line}")
            tables[title][1][cells[0]] = cells[1:]
    return tables


def family_of(doc):
    """The processor family of the document's first throughput tables, which names their
    markers; every family there has its summary's markers too."""
    with open(doc) as f:
        text = f.read()
    families = re.findall(r"^<!-- throughput table, (.+?): begin -->$", text, re.MULTILINE)
    if not families:
        fail(f"{doc} holds no <!-- throughput table, FAMILY: begin --> marker")
    for family in families:
        if f"\n<!-- throughput summary, {family}: begin -->\n" not in text:
            fail(f"{doc} has tables of {family} but no summary of them")
    return families[0]


def check_fixed_runs(script, scratch, doc):
    static, shared = os.path.join(scratch, "static.json"), os.path.join(scratch, "shared.json")
    write_run(static, STATIC, "static")
    write_run(shared, SHARED, "shared", SHARED_CALLS)
    plot = os.path.join(scratch, "throughput.svg")
    family = family_of(doc)
    out = run_on_copy([script, "GCC=" + static, "GCC=" + shared, "--svg", plot,
                       "--family", family], doc, f"throughput table, {family}", scratch)
    for linkage, calls in (("static", ""), ("shared", CALLS["median"])):
        if HEADING.format(linkage) + calls not in out.splitlines():
            fail(f"no heading naming the machine for the {linkage} run:\n{out}")
    tables = parse(out)
    if set(tables) != set(ROWS):
        fail(f"tables {sorted(tables)}, expected {sorted(ROWS)}")
    for title, labels in ROWS.items():
        headings, rows = tables[title]
        if list(rows) != labels:
            fail(f"{title}: rows {list(rows)}, expected {labels}")
        for label, cells in rows.items():
            for heading, cell in zip(headings[1:], cells):
                expected = CELLS.get((title, label, heading), "")
                if cell != expected:
                    fail(f"{title}, {label}, {heading}: '{cell}', expected '{expected}'")

    root = ET.parse(plot).getroot()
    if not root.tag.endswith("svg"):
        fail("the plot is not an SVG document")
    # The static run only: memcpy_s aligned at 16 B and 4 KiB, check+memmove at 16 B.
    series = [e.get("points", "").split() for e in root.iter() if e.tag.endswith("polyline")]
    if sorted(len(s) for s in series) != [1, 2]:
        fail(f"expected the plot's two series of the static run, got {series}")
    for p in (p for s in series for p in s):
        x, y = (float(v) for v in p.split(","))
        if not (0 <= x <= float(root.get("width")) and 0 <= y <= float(root.get("height"))):
            fail(f"point {p} lies outside the plot")
    legend = " ".join(e.text or "" for e in root.iter() if e.tag.endswith("text"))
    if "GCC, static" not in legend or "shared" in legend:
        fail("the plot's legend should name the static run alone: " + legend)

    best_out = run_report(script, "GCC=" + static, "GCC=" + shared, "--statistic", "best")
    cell = parse(best_out)["GCC, static, copies over memcpy"][1]["16 B"][0]
    if cell != "2.00":
        fail(f"the best of 2.0, 0.5 and 1.5 over 1.0 should print as 2.00, not '{cell}'")
    if HEADING.format("shared") + CALLS["best"] not in best_out.splitlines():
        fail("the best call should be the fastest repetition's, 2.40 ns:\n" + best_out)

    out = run_on_copy([script, "GCC=" + static, "GCC=" + shared, "--summary", "--family", family],
                      doc, f"throughput summary, {family}", scratch)
    if out.splitlines() != [SUMMARY_HEADING, ""] + SUMMARY_TABLE:
        fail("summary:\n" + out + "expected:\n" + "\n".join([SUMMARY_HEADING, ""] + SUMMARY_TABLE))

    lines = run_report(script, "GCC=" + static, "GCC=" + shared, "--shortfalls").splitlines()
    listed = [line for line in lines if " below " in line and not line.startswith("|")]
    if listed != SHORTFALLS:
        fail("shortfalls:\n" + "\n".join(listed) + "\nexpected:\n" + "\n".join(SHORTFALLS))


def check_smoke_run(script, smoke_json):
    with open(smoke_json) as f:
        data = json.load(f)
    sizes = {}
    for b in data["benchmarks"]:
        m = re.match(r"^(copy|fill|random|constant)/.*/([0-9]+)$", b["name"])
        if m:
            sizes.setdefault(m.group(1), set()).add(int(m.group(2)))
    out = run_report(script, smoke_json)
    if f"measured on {data['context']['cpu_model']}" not in out:
        fail("the heading does not name the processor:\n" + out)
    tables = parse(out)
    if len(tables) != 5:
        fail(f"expected the five tables of one run, got {sorted(tables)}")
    for title, (headings, rows) in tables.items():
        if len(rows) != len(sizes[group(title)]):
            fail(f"{title}: {len(rows)} rows for the {len(sizes[group(title)])} sizes run")
        for label, cells in rows.items():
            for heading, cell in zip(headings[1:], cells):
                if not re.fullmatch(r"[0-9]+\.[0-9]{2}", cell):
                    fail(f"{title}, {label}, {heading}: no figure in '{cell}': the report and "
                         "the benchmark disagree on a name")
    check_summary_of_smoke(run_report(script, "--summary", smoke_json), "--summary")


def check_summary_of_smoke(text, what):
    """A summary of one run of the benchmark: its heading, then one row whose every cell holds a
    figure."""
    lines = text.strip().splitlines()
    rows = [line for line in lines if line.startswith("| ") and not line.startswith("| build |")]
    if len(rows) != 1:
        fail(f"{what}: expected one row of the summary:\n{text}")
    cells = [c.strip() for c in rows[0].strip("|").split("|")]
    if len(cells) != 6 or not all(SUMMARY_CELL.fullmatch(c) for c in cells[1:]):
        fail(f"{what}: a cell of the summary lacks its figures: the summary and the benchmark "
             f"disagree on a name:\n{text}")
    if not any(line.startswith("Measured ") and "kernels " in line for line in lines):
        fail(f"{what}: no heading with the date, the processor and its kernels:\n{text}")


def check_quick(script, smoke_json, scratch):
    """--quick runs the benchmark it is given with the quick options and a JSON output, and
    prints the summary of that JSON: here a stand-in that writes the smoke run's."""
    argv_file = os.path.join(scratch, "quick_argv.json")
    fake = os.path.join(scratch, "fake_throughput_bench")
    with open(fake, "w") as f:
        f.write(f"""#!{sys.executable}
import json, shutil, sys
json.dump(sys.argv[1:], open({argv_file!r}, "w"))
out = [a.split("=", 1)[1] for a in sys.argv[1:] if a.startswith("--benchmark_out=")]
shutil.copyfile({smoke_json!r}, out[0])
print("the benchmark's own output, which --quick does not show")
""")
    os.chmod(fake, 0o755)
    out = run_report(script, "--quick", fake)
    with open(argv_file) as f:
        argv = json.load(f)
    if "--benchmark_out_format=json" not in argv or \
            not any(a.startswith("--benchmark_filter=") for a in argv) or \
            not any(a.startswith("--benchmark_min_time=") for a in argv):
        fail(f"--quick should run a short, filtered benchmark with a JSON output, not {argv}")
    if "the benchmark's own output" in out:
        fail("--quick should show the summary, not the benchmark's output:\n" + out)
    if len(out.strip().splitlines()) > 6:
        fail("--quick should print a few lines:\n" + out)
    check_summary_of_smoke(out, "--quick")


def group(title):
    for word, g in (("copies", "copy"), ("moves", "copy"), ("fills", "fill"),
                    ("random", "random"), ("constant", "constant")):
        if word in title:
            return g
    fail("unknown table " + title)


def main():
    script, smoke_json, scratch, doc = sys.argv[1:5]
    os.makedirs(scratch, exist_ok=True)
    check_fixed_runs(script, scratch, doc)
    check_smoke_run(script, smoke_json)
    check_quick(script, smoke_json, scratch)
    print("report ok")


if __name__ == "__main__":
    main()

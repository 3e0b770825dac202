#!/usr/bin/env python3
"""Compiles every code example of the documentation, and runs those that are whole programs.

    doc_examples_test.py --include DIR --library FILE --scratch DIR
                         --compilers CC:CXX [CC:CXX ...] -- PATH [PATH ...]

PATH is a Markdown file, a manual page, or a folder of either. The examples are:
- in Markdown, every fenced block marked ```c (compiled as C11) or ```cpp (C++20);
- in a manual page, every .EX/.EE block of the EXAMPLES section that starts with #include
  (a C translation unit; other blocks there are fragments or output).

Each example is compiled by every compiler pair given (C with the first, C++ with the second),
at -O0 and at -O2, with -Wall -Wextra -Werror. An example with a main function is a whole
program: it is also linked with LIBRARY and run, and must exit with status 0. Where the text
after it ends in "prints:", the block that follows is what the program must write to standard
output, exactly:

    ```c
    int main(void) { puts("hello"); }
    ```

    It prints:

    ```text
    hello
    ```
"""
import argparse
import os
import re
import subprocess
import sys

FENCE = re.compile(r"^```\s*([A-Za-z0-9+]*)\s*$")
MAIN = re.compile(r"\bint\s+main\s*\(")
STANDARDS = {"c": ("c", "-std=c11"), "cpp": ("c++", "-std=c++20")}


class Example:
    def __init__(self, path, line, lang, code, expected):
        self.path, self.line, self.lang, self.code, self.expected = path, line, lang, code, expected

    def where(self):
        return f"{self.path}:{self.line}"


def blocks_of_markdown(path, lines):
    """(line, info string, text) of every fenced block, and the prose between blocks."""
    blocks, prose, i = [], [""], 0
    while i < len(lines):
        m = FENCE.match(lines[i])
        if not m:
            prose[-1] += lines[i] + "\n"
            i += 1
            continue
        start, body = i + 1, []
        i += 1
        while i < len(lines) and not FENCE.match(lines[i]):
            body.append(lines[i])
            i += 1
        if i == len(lines):
            sys.exit(f"{path}:{start}: unclosed code block")
        blocks.append((start, m.group(1).lower(), "\n".join(body) + "\n"))
        prose.append("")
        i += 1
    return blocks, prose


def unescape_roff(text):
    """The text a reader of the rendered page sees in an .EX block."""
    for escape, plain in (("\\(aq", "'"), ("\\(dq", '"'), ("\\-", "-"), ("\\&", ""),
                          ("\\e", "\\"), ("\\\\", "\\")):
        text = text.replace(escape, plain)
    return text


def blocks_of_man(path, lines):
    """(line, "c" or "", text) of every .EX block in EXAMPLES, and the prose between them."""
    blocks, prose, section, i = [], [""], "", 0
    while i < len(lines):
        line = lines[i]
        if line.startswith(".SH "):
            section = line[4:].strip().strip('"')
        if line.strip() != ".EX" or section != "EXAMPLES":
            if not line.startswith((".", "'")):
                prose[-1] += unescape_roff(line) + "\n"
            i += 1
            continue
        start, body = i + 1, []
        i += 1
        while i < len(lines) and lines[i].strip() != ".EE":
            body.append(unescape_roff(lines[i]))
            i += 1
        text = "\n".join(body) + "\n"
        blocks.append((start, "c" if text.startswith("#include") else "", text))
        prose.append("")
        i += 1
    return blocks, prose


def examples_of(path):
    with open(path) as f:
        lines = f.read().splitlines()
    if path.endswith(".md"):
        blocks, prose = blocks_of_markdown(path, lines)
    elif lines and lines[0].startswith(".so "):
        return []
    else:
        blocks, prose = blocks_of_man(path, lines)
    found = []
    for k, (line, lang, text) in enumerate(blocks):
        if lang not in STANDARDS:
            continue
        expected = None
        if MAIN.search(text) and k + 1 < len(blocks) and \
                prose[k + 1].strip().lower().endswith("prints:"):
            expected = blocks[k + 1][2]
        found.append(Example(path, line, lang, text, expected))
    return found


def run(cmd, **kw):
    return subprocess.run(cmd, capture_output=True, text=True, **kw)


def check(example, number, compilers, args):
    """Failures of one example, as text; empty if it passed."""
    failures = []
    suffix, std = STANDARDS[example.lang]
    source = os.path.join(args.scratch, f"example{number}.{suffix.replace('+', 'p')}")
    with open(source, "w") as f:
        f.write(example.code)
    whole = MAIN.search(example.code) is not None
    for cc, cxx in compilers:
        compiler = cc if example.lang == "c" else cxx
        name = os.path.basename(compiler)
        flags = [std, "-Wall", "-Wextra", "-Werror", "-I" + args.include]
        for level in ("-O0", "-O2"):
            obj = f"{source}.{name}{level}.o"
            r = run([compiler, "-x", suffix, *flags, level, "-c", source, "-o", obj])
            if r.returncode != 0 or r.stdout or r.stderr:
                failures.append(f"{name} {level} does not compile it cleanly:\n{r.stdout}{r.stderr}")
                continue
            if not whole or level != "-O2":
                continue
            program = f"{source}.{name}"
            link = [compiler, obj, args.library, "-o", program]
            if args.library.endswith(".so") or ".so." in args.library:
                link.append("-Wl,-rpath," + os.path.dirname(args.library))
            r = run(link)
            if r.returncode != 0:
                failures.append(f"{name}: linking failed:\n{r.stdout}{r.stderr}")
                continue
            r = run([program], timeout=60)
            if r.returncode != 0:
                failures.append(f"{name}: the program exited with {r.returncode}:\n"
                                f"{r.stdout}{r.stderr}")
            elif example.expected is not None and r.stdout != example.expected:
                failures.append(f"{name}: the program printed\n{r.stdout}"
                                f"where the text says it prints\n{example.expected}")
    return failures


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--include", required=True, help="the folder that holds checked_mem/")
    ap.add_argument("--library", required=True, help="the built library to link programs with")
    ap.add_argument("--scratch", required=True, help="where the examples are compiled")
    ap.add_argument("--compilers", nargs="+", required=True, metavar="CC:CXX",
                    help="a C and a C++ compiler of one family; an empty one is left out")
    ap.add_argument("paths", nargs="+", metavar="PATH")
    args = ap.parse_args()
    compilers = [tuple(p.split(":", 1)) for p in args.compilers]
    missing = [p for p in compilers if not all(os.path.isfile(c) for c in p)]
    for p in missing:
        print(f"not found, left out: {':'.join(p)}")
    compilers = [p for p in compilers if p not in missing]
    if not compilers:
        print("SKIPPED: no compiler pair found")
        return
    os.makedirs(args.scratch, exist_ok=True)

    files = []
    for path in args.paths:
        if os.path.isdir(path):
            files += sorted(os.path.join(path, n) for n in os.listdir(path)
                            if n.endswith(".md") or re.search(r"\.[1-9]$", n))
        else:
            files.append(path)
    examples = [e for path in files for e in examples_of(path)]
    if not examples:
        sys.exit("no examples found in " + " ".join(args.paths))
    failed = 0
    for number, example in enumerate(examples):
        failures = check(example, number, compilers, args)
        kind = ("program, output checked" if example.expected is not None else
                "program" if MAIN.search(example.code) else "compiled")
        print(f"{'FAIL' if failures else 'ok  '} {example.where()} ({example.lang}, {kind})")
        for f in failures:
            print("    " + f.replace("\n", "\n    "))
        failed += bool(failures)
    print(f"{len(examples) - failed} of {len(examples)} examples pass with "
          + ", ".join(os.path.basename(c) for pair in compilers for c in pair))
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes the edge inputs of both fuzz targets into their corpora under the folder it is given.

fuzz_checked_copy: calls exactly on each overlap boundary and one element either side, smax (or
n) equal to dmax and one above it, dmax at each limit and one above it, for every width and
family, and for the wide-character copy and move. fuzz_primitives: every primitive at each
length where a kernel changes its path and one element either side, with the ranges overlapping
both ways and apart; the lengths come from the kernels' own thresholds
(checked_mem/detail/thresholds.h), so they move when a threshold does.
Random fuzzing rarely lands exactly on these lines; with them in the corpus, replaying it catches
an off-by-one there.

Each input spells its choices in the order the target consumes them. FuzzedDataProvider takes
integers from the end of the input, the most significant byte first, so a field of k bytes sits
little-endian just before the fields consumed earlier. An input holds exactly its fields.

    python3 fuzz/edge_inputs.py fuzz/corpus
"""
import os
import re
import sys

THRESHOLDS = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "checked_mem",
                          "detail", "thresholds.h")

LIMITS = {1: 0x10000000, 2: 0x8000000, 4: 0x4000000}
WIDTH_INDEX = {1: 0, 2: 1, 4: 2}
FAMILIES = {"copy": 0, "move": 1, "fill": 2}
# The size of wchar_t where the corpus is replayed (glibc on Linux). Where it differs, the wide
# inputs run the element functions of their width instead, still valid inputs.
WCHAR_BYTES = 4


def integral(value, lo, hi):
    """The bytes that make ConsumeIntegralInRange(lo, hi) return value."""
    span, k = hi - lo, 0
    while k < 8 and span >> (8 * k):
        k += 1
    return (value - lo).to_bytes(k, "little")


def count(n, limit):
    """consume_count's encoding of n: a selector, then the value where it needs one."""
    if n == 0:
        return [integral(0, 0, 5)]
    if n == limit:
        return [integral(1, 0, 5)]
    if n == limit + 1:
        return [integral(2, 0, 5)]
    if 1 <= n <= 96:
        return [integral(5, 0, 5), integral(n, 1, 96)]
    return [integral(4, 0, 5), integral(n, 0, 2**64 - 1)]


def encode(width, dmax, smax, pre, src_off, family, post, value=0x5AC3E1F7, src_where=4,
           wide=False):
    """One call: dest `pre` elements into its allocation, src at element `src_off` of the same
    allocation (src_where 4 and up), in its own (1 to 3) or null (0); `wide` sends a copy or move
    through the wide-character function (an input without that field runs the element one); the
    families zero and compare are a copy's fields followed by the choice of the family."""
    later = {"zero": 1, "compare": 2}.get(family, 0)
    if later:
        family = "copy"
    limit = LIMITS[width]
    fields = [integral(WIDTH_INDEX[width], 0, 2)]
    fields += count(dmax, limit) + count(smax, limit)
    fields += [integral(1, 0, 15), integral(src_where, 0, 15), integral(pre, 0, 100),
               integral(src_off, 0, 200), integral(FAMILIES[family], 0, 2),
               integral(value, 0, 2**32 - 1), integral(post, 0, 100)]
    if wide or later:
        fields += [integral(1 if wide else 0, 0, 255)]  # ConsumeBool
    if later:
        fields += [integral(later, 0, 2)]
    return b"".join(reversed(fields))


def copy_cases(width, family, wide):
    """The copy or move cases of one function; the wide-character ones are named w<family>."""
    limit = LIMITS[width]
    name = f"w{family}" if wide else f"{family}{width}"

    def call(dmax, smax, pre, src_off, post, src_where=4):
        return encode(width, dmax, smax, pre, src_off, family, post, src_where=src_where,
                      wide=wide)

    for dmax, smax in ((12, 5), (12, 12), (1, 1)):
        pre = 40
        # src below dest: no overlap at smax elements, overlap at one fewer.
        for k in (smax + 1, smax, smax - 1, 1):
            if 0 < k <= pre:
                yield f"{name}-d{dmax}-s{smax}-src-below-{k}", call(dmax, smax, pre, pre - k, 0)
        # src above dest: overlap up to dmax - 1 elements, none from dmax on.
        for k in (0, 1, dmax - 1, dmax, dmax + 1):
            if k >= 0:
                yield f"{name}-d{dmax}-s{smax}-src-above-{k}", call(dmax, smax, pre, pre + k,
                                                                   smax + 2)
    # smax one above dmax; smax 0; dmax 0; the limit and one above it.
    yield f"{name}-smax-above-dmax", call(12, 13, 0, 0, 0, src_where=1)
    yield f"{name}-smax-0", call(12, 0, 0, 0, 0, src_where=1)
    yield f"{name}-dmax-0", call(0, 4, 0, 0, 0, src_where=1)
    yield f"{name}-dmax-limit", call(limit, 7, 0, 0, 0, src_where=1)
    yield f"{name}-dmax-above-limit", call(limit + 1, 7, 0, 0, 0, src_where=1)
    yield f"{name}-src-null", call(12, 4, 0, 0, 0, src_where=0)


def cases():
    for width in (1, 2, 4):
        limit = LIMITS[width]
        for family in ("copy", "move"):
            yield from copy_cases(width, family, wide=False)
        for dmax, n in ((12, 12), (12, 13), (12, 11), (12, 0), (0, 0), (0, 1), (limit, 5),
                        (limit, 0), (limit + 1, 0), (limit + 1, 5)):
            yield f"fill{width}-d{dmax}-n{n}", encode(width, dmax, n, 3, 0, "fill", post=2)
        for dmax in (0, 1, 12, limit, limit + 1):
            yield f"zero{width}-d{dmax}", encode(width, dmax, 0, 3, 0, "zero", post=2)
        # The value's low four bits 0: a null diff.
        for what, dmax, smax, src_off, src_where, value in (
                ("equal", 12, 12, 3, 4, 0x5AC3E1F7), ("differ", 12, 12, 0, 1, 0x5AC3E1F7),
                ("s-below-d", 12, 5, 3, 1, 0x5AC3E1F7), ("smax-above", 12, 13, 0, 1, 0x5AC3E1F7),
                ("smax-0", 12, 0, 0, 1, 0x5AC3E1F7), ("dmax-0", 0, 4, 0, 1, 0x5AC3E1F7),
                ("dmax-limit", limit, 7, 0, 1, 0x5AC3E1F7),
                ("dmax-above", limit + 1, 7, 0, 1, 0x5AC3E1F7),
                ("src-null", 12, 4, 0, 0, 0x5AC3E1F7), ("diff-null", 12, 4, 0, 1, 0x5AC3E1F0)):
            yield f"compare{width}-{what}", encode(width, dmax, smax, 3, src_off, "compare",
                                                   post=2, value=value, src_where=src_where)
    for family in ("copy", "move"):
        yield from copy_cases(WCHAR_BYTES, family, wide=True)


def path_boundaries(header=THRESHOLDS):
    """The lengths in bytes of kPathBoundaries, evaluated from the header's own definitions
    (its macros' defaults and the constants built on them)."""
    text = open(header).read()
    names = {m.group(1): int(m.group(2))
             for m in re.finditer(r"#define (CHECKED_MEM_\w+) (\d+)\b", text)}
    for m in re.finditer(r"inline constexpr size_t (k\w+) = (CHECKED_MEM_\w+);", text):
        names[m.group(1)] = names[m.group(2)]
    body = re.search(r"kPathBoundaries\[\] = \{([^}]*)\}", text).group(1)
    values = []
    for term in body.split(","):
        term = term.strip()
        product = 1
        for factor in term.split("*"):
            factor = factor.strip()
            product *= int(factor) if factor.isdigit() else names[factor]
        values.append(product)
    return sorted(set(values))


# fuzz_primitives' primitives (its enum's order), their element widths and whether they fill.
PRIMITIVES = [("set", 1, True), ("move", 1, False), ("set16", 2, True), ("set32", 4, True),
              ("move8", 1, False), ("move16", 2, False), ("move32", 4, False)]
MAX_LEN = 600  # the longest length the target's length field gives, in elements


def primitive_cases(boundaries):
    """Each primitive at each boundary length and one element either side; the target reaches a
    long length as a base length (up to MAX_LEN) plus one of its added lengths."""
    text = open(THRESHOLDS).read()
    line_lead = path_value(text, "CHECKED_MEM_LINE_LEAD_FROM")
    rep = path_value(text, "CHECKED_MEM_REP_MOVSB_FROM")
    longer = [0, line_lead - 300, rep - 300]  # the target's added lengths, in bytes
    for index, (name, width, fills) in enumerate(PRIMITIVES):
        for bytes_ in boundaries:
            at = bytes_ // width
            for length in (at - 1, at, at + 1):
                if length <= 0:
                    continue
                extra = max(i for i, add in enumerate(longer)
                            if add // width <= length and length - add // width <= MAX_LEN)
                base = length - longer[extra] // width
                # dest one element below src, one above, and the ranges apart.
                layouts = [("up", 0, 1, 0), ("down", 1, 0, 0), ("apart", 0, 1, 1)]
                if fills:
                    layouts = [("fill", 1, 0, 0)]
                for where, d_off, s_off, apart in layouts:
                    fields = [integral(index, 0, len(PRIMITIVES) - 1), integral(d_off, 0, 64),
                              integral(s_off, 0, 64), integral(base, 0, MAX_LEN),
                              integral(0xA5C3E1F7, 0, 2**32 - 1), integral(extra, 0, 2),
                              integral(apart, 0, 255)]
                    yield f"{name}-{length}-{where}", b"".join(reversed(fields))


def path_value(text, macro):
    return int(re.search(r"#define " + macro + r" (\d+)", text).group(1))


def write(folder, named_inputs):
    os.makedirs(folder, exist_ok=True)
    for name, data in named_inputs:
        with open(os.path.join(folder, "edge-" + name), "wb") as f:
            f.write(data)


def main():
    root = sys.argv[1]
    write(os.path.join(root, "fuzz_checked_copy"), cases())
    write(os.path.join(root, "fuzz_primitives"), primitive_cases(path_boundaries()))


if __name__ == "__main__":
    main()

/* Calls of every checked function and primitive under a sanitizer, one case per run:
 *
 *   exact                      ASan: each rule's outcome on heap buffers exactly as large as
 *                              what the library touches then; nothing may be reported
 *   overread FN BYTES          ASan: a copy (a compare) of BYTES + 8 bytes from a source of
 *                              BYTES
 *   overwrite FN               ASan: a refused call (a primitive: a call; a wipe: a wipe of
 *                              dmax) that writes 72 bytes over a destination of 64
 *   overlap_overwrite FN SIDE  ASan: the same, a copy of wide elements refused for overlap,
 *                              its source within smax elements below dest (SIDE below) or
 *                              within dmax above it (above), but not within as many bytes
 *   library_overread FN BYTES  the same two, calling the exported function directly, so that
 *   library_overwrite FN       only the library's own instrumentation can see them
 *   initialised                MSan: copies and moves of initialised data, fills, refusals and
 *                              an overlapping move, each destination used; nothing may be
 *                              reported
 *   uninitialised FN           MSan: a copy of uninitialised data, then a branch on dest (a
 *                              compare of uninitialised data, which its annotation reports)
 *   overlap                    MSan: an overlapping move that carries the one uninitialised
 *                              byte of its source one place up, then a branch on it
 *
 * A case that should draw a report prints "not reported" and returns 1 if it gets that far. */
#include <checked_mem/checked_mem.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* What fortified_refusal.c checks: a fortified refusal leaves its object initialised. */
int fortified_refusal_initialises(void);

/* One entry per function, called through thunks: `wrapped` calls it by name (through the
 * header's wrapper), `library` calls the exported function itself. Counts are in elements of
 * `width` bytes. A primitive's thunk ignores dmax (a move copies smax elements, a fill writes
 * dmax elements: the count of a checked fill that exceeds it). */
typedef errno_t (*copy_thunk)(void *dest, rsize_t dmax, const void *src, rsize_t smax);
typedef errno_t (*fill_thunk)(void *dest, rsize_t dmax, rsize_t n);
struct copy_fn {
    const char *name;
    size_t width;
    int checked, refuses_overlap;
    copy_thunk wrapped, library;
};
struct fill_fn {
    const char *name;
    size_t width;
    int checked;
    fill_thunk wrapped, library;
};

#define COPY_THUNKS(fn, T)                                                                      \
    static errno_t wrapped_##fn(void *d, rsize_t dmax, const void *s, rsize_t smax)             \
    {                                                                                           \
        return fn((T *)d, dmax, (const T *)s, smax);                                            \
    }                                                                                           \
    static errno_t library_##fn(void *d, rsize_t dmax, const void *s, rsize_t smax)             \
    {                                                                                           \
        return (fn)((T *)d, dmax, (const T *)s, smax);                                          \
    }
#define PRIM_MOVE_THUNKS(fn, T)                                                                 \
    static errno_t wrapped_##fn(void *d, rsize_t dmax, const void *s, rsize_t smax)             \
    {                                                                                           \
        (void)dmax;                                                                             \
        fn((T *)d, (const T *)s, (uint32_t)smax);                                               \
        return MEM_OK;                                                                          \
    }                                                                                           \
    static errno_t library_##fn(void *d, rsize_t dmax, const void *s, rsize_t smax)             \
    {                                                                                           \
        (void)dmax;                                                                             \
        (fn)((T *)d, (const T *)s, (uint32_t)smax);                                             \
        return MEM_OK;                                                                          \
    }
#define FILL_THUNKS(fn, T)                                                                      \
    static errno_t wrapped_##fn(void *d, rsize_t dmax, rsize_t n)                               \
    {                                                                                           \
        return fn((T *)d, dmax, 0x5A, n);                                                       \
    }                                                                                           \
    static errno_t library_##fn(void *d, rsize_t dmax, rsize_t n)                               \
    {                                                                                           \
        return (fn)((T *)d, dmax, 0x5A, n);                                                     \
    }
#define PRIM_SET_THUNKS(fn, T)                                                                  \
    static errno_t wrapped_##fn(void *d, rsize_t dmax, rsize_t n)                               \
    {                                                                                           \
        (void)n;                                                                                \
        fn((T *)d, (uint32_t)dmax, 0x5A);                                                       \
        return MEM_OK;                                                                          \
    }                                                                                           \
    static errno_t library_##fn(void *d, rsize_t dmax, rsize_t n)                               \
    {                                                                                           \
        (void)n;                                                                                \
        (fn)((T *)d, (uint32_t)dmax, 0x5A);                                                     \
        return MEM_OK;                                                                          \
    }

/* A compare's thunk has a copy's arguments and keeps *diff to itself; a wipe's a fill's, without
 * n. */
static int last_diff;
#define COMPARE_THUNKS(fn, T)                                                                   \
    static errno_t wrapped_##fn(void *d, rsize_t dmax, const void *s, rsize_t smax)             \
    {                                                                                           \
        return fn((const T *)d, dmax, (const T *)s, smax, &last_diff);                          \
    }                                                                                           \
    static errno_t library_##fn(void *d, rsize_t dmax, const void *s, rsize_t smax)             \
    {                                                                                           \
        return (fn)((const T *)d, dmax, (const T *)s, smax, &last_diff);                        \
    }
#define WIPE_THUNKS(fn, T)                                                                      \
    static errno_t wrapped_##fn(void *d, rsize_t dmax, rsize_t n)                               \
    {                                                                                           \
        (void)n;                                                                                \
        return fn((T *)d, dmax);                                                                \
    }                                                                                           \
    static errno_t library_##fn(void *d, rsize_t dmax, rsize_t n)                               \
    {                                                                                           \
        (void)n;                                                                                \
        return (fn)((T *)d, dmax);                                                              \
    }

COMPARE_THUNKS(memcmp_s, void)
COMPARE_THUNKS(memcmp16_s, uint16_t)
COMPARE_THUNKS(memcmp32_s, uint32_t)
WIPE_THUNKS(memzero_s, void)
WIPE_THUNKS(memzero16_s, uint16_t)
WIPE_THUNKS(memzero32_s, uint32_t)
COPY_THUNKS(memcpy_s, void)
COPY_THUNKS(memcpy16_s, uint16_t)
COPY_THUNKS(memcpy32_s, uint32_t)
COPY_THUNKS(memmove_s, void)
COPY_THUNKS(memmove16_s, uint16_t)
COPY_THUNKS(memmove32_s, uint32_t)
PRIM_MOVE_THUNKS(mem_prim_move, void)
PRIM_MOVE_THUNKS(mem_prim_move8, uint8_t)
PRIM_MOVE_THUNKS(mem_prim_move16, uint16_t)
PRIM_MOVE_THUNKS(mem_prim_move32, uint32_t)
FILL_THUNKS(memset_s, void)
FILL_THUNKS(memset16_s, uint16_t)
FILL_THUNKS(memset32_s, uint32_t)
PRIM_SET_THUNKS(mem_prim_set, void)
PRIM_SET_THUNKS(mem_prim_set16, uint16_t)
PRIM_SET_THUNKS(mem_prim_set32, uint32_t)

#define COPY(fn, width, checked, refuses) {#fn, width, checked, refuses, wrapped_##fn, library_##fn}
static const struct copy_fn copies[] = {
    COPY(memcpy_s, 1, 1, 1),       COPY(memcpy16_s, 2, 1, 1),      COPY(memcpy32_s, 4, 1, 1),
    COPY(memmove_s, 1, 1, 0),      COPY(memmove16_s, 2, 1, 0),     COPY(memmove32_s, 4, 1, 0),
    COPY(mem_prim_move, 1, 0, 0),  COPY(mem_prim_move8, 1, 0, 0),  COPY(mem_prim_move16, 2, 0, 0),
    COPY(mem_prim_move32, 4, 0, 0),
};
#define FILL(fn, width, checked) {#fn, width, checked, wrapped_##fn, library_##fn}
static const struct fill_fn fills[] = {
    FILL(memset_s, 1, 1),     FILL(memset16_s, 2, 1),     FILL(memset32_s, 4, 1),
    FILL(mem_prim_set, 1, 0), FILL(mem_prim_set16, 2, 0), FILL(mem_prim_set32, 4, 0),
};
/* The compares read smax elements of both ranges (`checked` says which rules apply: a compare's
 * refusals write nothing); the wipes write all dmax elements. */
static const struct copy_fn compares[] = {
    COPY(memcmp_s, 1, 1, 0), COPY(memcmp16_s, 2, 1, 0), COPY(memcmp32_s, 4, 1, 0),
};
static const struct fill_fn wipes[] = {
    FILL(memzero_s, 1, 1), FILL(memzero16_s, 2, 1), FILL(memzero32_s, 4, 1),
};
#define COUNT(table) (sizeof(table) / sizeof(table[0]))

/* Limits of the checked functions, by element width. */
static rsize_t limit_of(size_t width)
{
    return MAX_MEM_BYTES / width;
}

/* Heap buffers of exactly `bytes`, so that the sanitizer knows where each ends; all freed at
 * exit. */
static void *blocks[256];
static size_t block_count;
static void free_blocks(void)
{
    while (block_count > 0)
        free(blocks[--block_count]);
}
static unsigned char *heap(size_t bytes)
{
    unsigned char *p = malloc(bytes);
    if (p == NULL || block_count == COUNT(blocks)) {
        fputs("out of memory\n", stderr);
        exit(2);
    }
    blocks[block_count++] = p;
    return p;
}
static unsigned char *filled(size_t bytes)
{
    unsigned char *p = heap(bytes);
    for (size_t i = 0; i < bytes; ++i)
        p[i] = (unsigned char)(i * 7 + 1);
    return p;
}

/* Branches on every byte, as a program that reads what it got does. */
static unsigned long uses;
static void use(const unsigned char *p, size_t bytes)
{
    for (size_t i = 0; i < bytes; ++i)
        if (p[i] == 0x5A)
            ++uses;
}

static int not_reported(void)
{
    puts("not reported");
    return 1;
}

static void quiet(const char *msg, void *ptr, errno_t error)
{
    (void)msg;
    (void)ptr;
    (void)error;
}

/* Every outcome of every rule, on buffers exactly as large as what the library touches. */
static int exact(void)
{
    const size_t bytes = 64;
    for (size_t f = 0; f < COUNT(copies); ++f) {
        const struct copy_fn *c = &copies[f];
        const size_t w = c->width, n = bytes / w;
        /* Success, src right below dest: smax elements read and written, whatever dmax says
         * beyond them (a larger dmax would put a source above dest inside its capacity). */
        unsigned char *pair = filled(2 * bytes);
        c->wrapped(pair + bytes, c->checked ? 2 * n : n, pair, n);
        if (!c->checked)
            continue;
        const unsigned char *src = filled(bytes);
        /* Rules 1 to 3 touch nothing: dest null, dmax 0, dmax above the limit. */
        c->wrapped(NULL, 2 * n, src, n);
        c->wrapped(heap(1), 0, src, n);
        c->wrapped(heap(1), limit_of(w) + 1, src, 1);
        /* Rules 4 to 6 clear all dmax elements: smax 0, smax above dmax, src null. */
        c->wrapped(heap(bytes), n, src, 0);
        c->wrapped(heap(bytes), n, src, n + 1);
        c->wrapped(heap(bytes), n, NULL, 1);
        /* dest equal to src: a copy in place. */
        c->wrapped(pair, n, pair, n);
        /* A copy refuses overlap and clears dmax; a move moves smax elements either way. */
        unsigned char *span = filled(bytes + w);
        c->wrapped(span + w, n, span, n);
        c->wrapped(span, n, span + w, n);
        if (c->refuses_overlap) {
            /* A source inside dest's capacity is refused however far it would reach. */
            unsigned char *capacity = filled(2 * bytes);
            c->wrapped(capacity, 2 * n, capacity + bytes, 2 * n);
        }
    }
    for (size_t f = 0; f < COUNT(fills); ++f) {
        const struct fill_fn *s = &fills[f];
        const size_t w = s->width, n = bytes / w;
        s->wrapped(heap(bytes), n, n);
        if (!s->checked)
            continue;
        /* n elements of a larger dmax; n above dmax fills dmax; n 0 writes nothing. */
        s->wrapped(heap(bytes), 2 * n, n);
        s->wrapped(heap(bytes), n, n + 1);
        s->wrapped(heap(1), 2 * n, 0);
        /* Refused untouched: dest null, dmax above the limit. */
        s->wrapped(NULL, n, n);
        s->wrapped(heap(1), limit_of(w) + 1, 1);
    }
    for (size_t f = 0; f < COUNT(compares); ++f) {
        const struct copy_fn *c = &compares[f];
        const size_t n = bytes / c->width;
        /* smax elements of each read, whatever dmax says beyond them; the broken rules read
         * nothing: dest or src null, dmax 0, smax 0, dmax above the limit, smax above dmax. */
        c->wrapped(filled(bytes), 2 * n, filled(bytes), n);
        c->wrapped(NULL, n, filled(1), n);
        c->wrapped(filled(1), n, NULL, n);
        c->wrapped(filled(1), 0, filled(1), n);
        c->wrapped(filled(1), n, filled(1), 0);
        c->wrapped(filled(1), limit_of(c->width) + 1, filled(1), 1);
        c->wrapped(filled(1), n, filled(1), n + 1);
    }
    for (size_t f = 0; f < COUNT(wipes); ++f) {
        const struct fill_fn *z = &wipes[f];
        const size_t n = bytes / z->width;
        /* All dmax elements; refused untouched: dest null, dmax 0, dmax above the limit. */
        z->wrapped(heap(bytes), n, 0);
        z->wrapped(NULL, n, 0);
        z->wrapped(heap(1), 0, 0);
        z->wrapped(heap(1), limit_of(z->width) + 1, 0);
    }
    puts("exact: nothing reported");
    return 0;
}

static int overread(const struct copy_fn *c, size_t bytes, int library)
{
    const size_t n = (bytes + 8) / c->width;
    const unsigned char *src = filled(bytes);
    (library ? c->library : c->wrapped)(filled(bytes + 8), n, src, n);
    return not_reported();
}

/* A checked copy whose smax is 0 clears all dmax elements; a checked fill whose n exceeds dmax
 * fills them; a primitive writes what it is told. dmax is 72 bytes, dest 64. */
static int overwrite(const char *name, int library)
{
    const size_t bytes = 64;
    for (size_t f = 0; f < COUNT(copies); ++f)
        if (copies[f].checked && strcmp(copies[f].name, name) == 0) {
            const rsize_t dmax = (bytes + 8) / copies[f].width;
            (library ? copies[f].library : copies[f].wrapped)(heap(bytes), dmax, filled(8), 0);
            return not_reported();
        }
    for (size_t f = 0; f < COUNT(fills); ++f)
        if (strcmp(fills[f].name, name) == 0) {
            const rsize_t dmax = (bytes + 8) / fills[f].width;
            (library ? fills[f].library : fills[f].wrapped)(heap(bytes), dmax, dmax + 1);
            return not_reported();
        }
    for (size_t f = 0; f < COUNT(wipes); ++f)
        if (strcmp(wipes[f].name, name) == 0) {
            const rsize_t dmax = (bytes + 8) / wipes[f].width;
            (library ? wipes[f].library : wipes[f].wrapped)(heap(bytes), dmax, 0);
            return not_reported();
        }
    fprintf(stderr, "no function %s with a writing refusal\n", name);
    return 2;
}

/* A copy of elements wider than a byte that its ranges' overlap refuses, though its source lies
 * fewer elements than bytes away: the refusal clears all dmax elements. dmax is 72 bytes, dest
 * 64. */
static int overlap_overwrite(const struct copy_fn *c, const char *side)
{
    const size_t bytes = 64, w = c->width;
    const rsize_t dmax = (bytes + 8) / w;
    if (!c->refuses_overlap || w == 1) {
        fprintf(stderr, "%s refuses no overlap of wide elements\n", c->name);
        return 2;
    }
    if (strcmp(side, "below") == 0) {
        /* src smax bytes below dest: within smax elements. */
        const rsize_t smax = 4;
        unsigned char *block = heap(smax + bytes);
        c->wrapped(block + smax, dmax, block, smax);
    } else {
        /* src dmax bytes (rounded up to whole elements) above dest: within dmax elements. */
        unsigned char *dest = heap(bytes);
        c->wrapped(dest, dmax, dest + (dmax + w - 1) / w * w, 1);
    }
    return not_reported();
}

/* Every destination that the library wrote is used. */
static int initialised(void)
{
    const size_t bytes = 64;
    for (size_t f = 0; f < COUNT(copies); ++f) {
        const struct copy_fn *c = &copies[f];
        const size_t n = bytes / c->width;
        unsigned char *dest = heap(bytes);
        c->wrapped(dest, n, filled(bytes), n);
        use(dest, bytes);
        if (c->checked) {
            /* smax 0: all dmax elements cleared. */
            dest = heap(bytes);
            c->wrapped(dest, n, filled(bytes), 0);
            use(dest, bytes);
        }
        if (c->refuses_overlap && c->width > 1) {
            /* An uninitialised source 4 bytes below dest, so within 4 wide elements: refused,
             * and all dmax elements cleared. */
            unsigned char *block = heap(4 + bytes);
            c->wrapped(block + 4, n, block, 4);
            use(block + 4, bytes);
        }
    }
    for (size_t f = 0; f < COUNT(fills); ++f) {
        const struct fill_fn *s = &fills[f];
        const size_t n = bytes / s->width;
        unsigned char *dest = heap(bytes);
        s->wrapped(dest, n, n);
        use(dest, bytes);
        if (s->checked) {
            /* n above dmax: all dmax elements filled. */
            dest = heap(bytes);
            s->wrapped(dest, n, n + 1);
            use(dest, bytes);
        }
    }
    /* A wipe's dest, and a compare's *diff, on success and on a broken rule. */
    for (size_t f = 0; f < COUNT(wipes); ++f) {
        unsigned char *dest = heap(bytes);
        wipes[f].wrapped(dest, bytes / wipes[f].width, 0);
        use(dest, bytes);
    }
    for (size_t f = 0; f < COUNT(compares); ++f) {
        const size_t n = bytes / compares[f].width;
        for (rsize_t smax = n; smax <= n + 1; ++smax) {
            compares[f].wrapped(filled(bytes), n, filled(bytes), smax);
            if (last_diff == 0)
                ++uses;
        }
    }
    /* An overlapping move: the one uninitialised byte moves up by one, the rest stays
     * initialised. */
    unsigned char *span = heap(bytes + 1);
    memset(span + 1, 1, bytes);
    memmove_s(span + 1, bytes, span, bytes);
    use(span + 2, bytes - 1);
    if (!fortified_refusal_initialises())
        return 1;
    puts("initialised: nothing reported");
    return 0;
}

static int uninitialised(const struct copy_fn *c)
{
    const size_t bytes = 64, n = bytes / c->width;
    if (c >= compares && c < compares + COUNT(compares)) {
        /* An initialised dest against an uninitialised src, then a branch on *diff. */
        c->wrapped(filled(bytes), n, heap(bytes), n);
        if (last_diff == 0)
            ++uses;
        return not_reported();
    }
    unsigned char *dest = heap(bytes);
    c->wrapped(dest, n, heap(bytes), n);
    use(dest, bytes);
    return not_reported();
}

static int overlap(void)
{
    const size_t bytes = 64;
    unsigned char *span = heap(bytes + 1);
    memset(span + 1, 1, bytes);
    memmove_s(span + 1, bytes, span, bytes);
    use(span + 1, 1);
    return not_reported();
}

static const struct copy_fn *copy_named(const char *name)
{
    for (size_t f = 0; f < COUNT(copies); ++f)
        if (strcmp(copies[f].name, name) == 0)
            return &copies[f];
    for (size_t f = 0; f < COUNT(compares); ++f)
        if (strcmp(compares[f].name, name) == 0)
            return &compares[f];
    fprintf(stderr, "no copy or move %s\n", name);
    exit(2);
}

int main(int argc, char **argv)
{
    atexit(free_blocks);
    set_mem_constraint_handler_s(quiet);
    const char *what = argc > 1 ? argv[1] : "";
    if (strcmp(what, "exact") == 0)
        return exact();
    if (strcmp(what, "initialised") == 0)
        return initialised();
    if (strcmp(what, "overlap") == 0)
        return overlap();
    if (argc > 2 && strcmp(what, "uninitialised") == 0)
        return uninitialised(copy_named(argv[2]));
    if (argc > 3 && strcmp(what, "overlap_overwrite") == 0)
        return overlap_overwrite(copy_named(argv[2]), argv[3]);
    if (argc > 2 && strcmp(what, "overwrite") == 0)
        return overwrite(argv[2], 0);
    if (argc > 2 && strcmp(what, "library_overwrite") == 0)
        return overwrite(argv[2], 1);
    if (argc > 3 && strcmp(what, "overread") == 0)
        return overread(copy_named(argv[2]), strtoul(argv[3], NULL, 10), 0);
    if (argc > 3 && strcmp(what, "library_overread") == 0)
        return overread(copy_named(argv[2]), strtoul(argv[3], NULL, 10), 1);
    fprintf(stderr, "usage: %s <case> [function] [bytes]\n", argv[0]);
    return 2;
}

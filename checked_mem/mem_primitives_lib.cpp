// Unchecked fill and move primitives. They trust their arguments completely.
//
// Two kinds of kernel lie beneath them, and the loader picks one kind once per process:
//
// The portable kernels, for any target. Byte primitives: an alignment lead of single bytes,
// aligned 32-bit words, a byte tail; every word access is aligned and goes through a word type
// that may alias any object. Element primitives: one access per element, no alignment step,
// blocks of 16 elements as one unrolled run and the last 1 to 15 through a fall-through switch.
// The loops are written so that the compiler can vectorise them.
//
// The vector kernels, compiled for x86-64-v3 (32-byte chunks) and x86-64-v4, where every
// primitive is a byte range: a copy of len elements is a copy of len * width bytes, and a fill
// stores chunks of the element pattern at offsets that are multiples of the element width.
// They work in size classes:
//   - up to 8 chunks: the chunks at both ends of the range, overlapping in the middle, every
//     load before the first store, so that the result is exact for overlapping ranges too;
//   - longer: a loop of 4 chunks, the first and last chunks loaded before the loop and stored
//     after it; from kAlignFrom bytes the loop starts at the first 64-byte boundary of dest, so
//     that no store splits a cache line, and below that it starts at the first byte;
//   - an upward copy of kRepFrom bytes or more between disjoint ranges: rep movsb, which the
//     processor runs as whole cache lines and which the vector loop trails at those sizes.
// A move copies upward whenever that is exact (dest below src, or the ranges apart), else
// downward from the ends; the checked copies, whose ranges never overlap, always copy upward.
//
// Every chunk is accessed through a vector type of alignment 1 that may alias any object, so
// the accesses are well-defined at any address; the only assembly is the rep movsb.

#include "detail/platform.h"
#include "mem_kernels.h"

#include <checked_mem/checked_mem.h>

#include <stddef.h>
#include <stdint.h>

// The vector kernels need GCC's vector extensions and x86-64. With dispatch, each level is
// compiled with its own target attribute and the entries are ifuncs; without it (other targets,
// or the tests' builds of single levels), the compiler's own flags choose one level.
#if defined(__x86_64__) && defined(__GNUC__)
#if CHECKED_MEM_USE_DISPATCH
#define CHECKED_MEM_DISPATCH 1
#define CHECKED_MEM_VECTOR_KERNELS 1
#elif defined(__AVX2__)
#define CHECKED_MEM_VECTOR_KERNELS 1
#endif
#endif

#define CHECKED_MEM_INLINE inline __attribute__((always_inline))

// The fill loop unrolled twice, no more: GCC's default unrolling of it (eight times) ran 64 KiB
// fills at 0.8 times memset's speed where twice runs them at 1.2 to 1.4 times.
#if defined(__clang__) || defined(__GNUC__)
#define CHECKED_MEM_UNROLL2 _Pragma("GCC unroll 2")
#else
#define CHECKED_MEM_UNROLL2
#endif

// Lets the compiler vectorise the next loop without a runtime overlap check; used only where
// the direction of the copy already makes any chunked order of loads and stores exact. The
// block loop gets the hint from GCC only: clang vectorises within each block and adds no check
// to the loop around it.
#if defined(__clang__)
#define CHECKED_MEM_VECTORISE_FREELY _Pragma("clang loop vectorize(assume_safety)")
#define CHECKED_MEM_BLOCKS_VECTORISE_FREELY
#elif defined(__GNUC__)
#define CHECKED_MEM_VECTORISE_FREELY _Pragma("GCC ivdep")
#define CHECKED_MEM_BLOCKS_VECTORISE_FREELY _Pragma("GCC ivdep")
#else
#define CHECKED_MEM_VECTORISE_FREELY
#define CHECKED_MEM_BLOCKS_VECTORISE_FREELY
#endif

namespace {

typedef uint32_t __attribute__((__may_alias__)) word_t;

constexpr uintptr_t kWordMask = sizeof(word_t) - 1;

// Does n steps: while more than 15 remain, block() does 16 at once; the last 1 to 15 are single
// step()s, entered at the case that leaves exactly that many. The loop test runs once per block.
// A block is a fill, or a copy in the direction its addresses chose, so the block loop may be
// vectorised freely too (see copy_run).
template <typename Block, typename Step>
CHECKED_MEM_INLINE void unrolled16(uint32_t n, Block block, Step step)
{
    CHECKED_MEM_BLOCKS_VECTORISE_FREELY
    for (uint32_t blocks = n / 16; blocks != 0; --blocks)
        block();
    switch (n % 16) {
    case 0: return;
    case 15: step(); [[fallthrough]];
    case 14: step(); [[fallthrough]];
    case 13: step(); [[fallthrough]];
    case 12: step(); [[fallthrough]];
    case 11: step(); [[fallthrough]];
    case 10: step(); [[fallthrough]];
    case 9: step(); [[fallthrough]];
    case 8: step(); [[fallthrough]];
    case 7: step(); [[fallthrough]];
    case 6: step(); [[fallthrough]];
    case 5: step(); [[fallthrough]];
    case 4: step(); [[fallthrough]];
    case 3: step(); [[fallthrough]];
    case 2: step(); [[fallthrough]];
    default: step();
    }
}

// Stores value into 16 elements upward from d, as one unrolled run.
template <typename T>
CHECKED_MEM_INLINE void fill_block16(T *&d, T value)
{
    for (int i = 0; i < 16; ++i)
        d[i] = value;
    d += 16;
}

// One step of a copy in the given direction. Upward the pointers address the next element;
// downward they point one past it. The source element is read before the destination is written.
template <bool Up, typename T>
CHECKED_MEM_INLINE void copy_step(T *&d, const T *&s)
{
    if constexpr (Up)
        *d++ = *s++;
    else
        *--d = *--s;
}

// n steps of a copy in the given direction, as one loop that the compiler may vectorise without
// a runtime overlap check. That is sound because the direction is already chosen by the
// addresses: a vector step reads its chunk before writing it, and every element it writes lies
// on the far side of every source element still to be read, so the result equals n single
// steps and a copy through a temporary buffer.
template <bool Up, typename T>
CHECKED_MEM_INLINE void copy_run(T *&d, const T *&s, uint32_t n)
{
    if constexpr (!Up) {
        d -= n;
        s -= n;
    }
    T *const dd = d;
    const T *const ss = s;
    CHECKED_MEM_VECTORISE_FREELY
    for (size_t i = 0; i < n; ++i) {
        if constexpr (Up)
            dd[i] = ss[i];
        else
            dd[n - 1 - i] = ss[n - 1 - i];
    }
    if constexpr (Up) {
        d += n;
        s += n;
    }
}

// The 0 to 3 single steps of a lead or a tail, without a loop for the compiler to vectorise.
template <bool Up, typename T>
CHECKED_MEM_INLINE void copy_few(T *&d, const T *&s, uint32_t n)
{
    switch (n) {
    case 3: copy_step<Up>(d, s); [[fallthrough]];
    case 2: copy_step<Up>(d, s); [[fallthrough]];
    case 1: copy_step<Up>(d, s); [[fallthrough]];
    default: break;
    }
}

// Sixteen steps of a copy in the given direction, all 16 reads before the first write, which
// lets the compiler use vector loads and stores. This equals 16 single steps: upward, dest is
// below src, so every element written lies below every source element still to be read (and
// the block's own reads are already done); downward the same holds mirrored.
template <bool Up, typename T>
CHECKED_MEM_INLINE void copy_block16(T *&d, const T *&s)
{
    if constexpr (!Up) {
        d -= 16;
        s -= 16;
    }
    T block[16];
    for (int i = 0; i < 16; ++i)
        block[i] = s[i];
    for (int i = 0; i < 16; ++i)
        d[i] = block[i];
    if constexpr (Up) {
        d += 16;
        s += 16;
    }
}

// Upward (dest < src) from the lowest bytes, downward (dest >= src) from the ends; d and s are
// where the copy starts, so the alignment is decided on the start or the end addresses. Each
// word written lies on the far side of every source byte not yet read, so overlap is safe.
template <bool Up>
CHECKED_MEM_INLINE void move_bytes(uint8_t *d, const uint8_t *s, uint32_t len)
{
    const uintptr_t da = reinterpret_cast<uintptr_t>(d);
    const uintptr_t sa = reinterpret_cast<uintptr_t>(s);
    if (((da | sa) & kWordMask) != 0) {
        if (((da ^ sa) & kWordMask) != 0 || len <= sizeof(word_t)) {
            copy_run<Up>(d, s, len);
            return;
        }
        // Same residue, not aligned, len > 4: a lead of 1 to 3 bytes aligns both.
        const uint32_t lead =
            static_cast<uint32_t>(Up ? sizeof(word_t) - (sa & kWordMask) : sa & kWordMask);
        len -= lead;
        copy_few<Up>(d, s, lead);
    }
    word_t *dw = reinterpret_cast<word_t *>(d);
    const word_t *sw = reinterpret_cast<const word_t *>(s);
    copy_run<Up>(dw, sw, len / sizeof(word_t));
    d = reinterpret_cast<uint8_t *>(dw);
    s = reinterpret_cast<const uint8_t *>(sw);
    copy_few<Up>(d, s, len % sizeof(word_t));
}

// Fills len elements upward from dest.
template <typename T>
CHECKED_MEM_INLINE void fill_elements(T *dest, uint32_t len, T value)
{
    unrolled16(len, [&] { fill_block16(dest, value); }, [&] { *dest++ = value; });
}

// Moves len elements: upward when dest < src, else downward from the ends, so that every
// source element is read before a write could overwrite it.
template <typename T>
CHECKED_MEM_INLINE void move_elements(T *dest, const T *src, uint32_t len)
{
    if (reinterpret_cast<uintptr_t>(dest) < reinterpret_cast<uintptr_t>(src)) {
        unrolled16(len, [&] { copy_block16<true>(dest, src); },
                   [&] { copy_step<true>(dest, src); });
    } else {
        dest += len;
        src += len;
        unrolled16(len, [&] { copy_block16<false>(dest, src); },
                   [&] { copy_step<false>(dest, src); });
    }
}

// The portable kernels: the shapes above, in plain C++ for any target. A build of one vector
// level uses none of them.

[[maybe_unused]] CHECKED_MEM_INLINE void portable_set8(uint8_t *d, uint32_t len, uint8_t value)
{
    while (len != 0 && (reinterpret_cast<uintptr_t>(d) & kWordMask) != 0) {
        *d++ = value;
        --len;
    }
    const word_t pattern = value * 0x01010101u;
    word_t *dw = reinterpret_cast<word_t *>(d);
    fill_elements(dw, len / sizeof(word_t), pattern);
    d = reinterpret_cast<uint8_t *>(dw + len / sizeof(word_t));
    for (uint32_t tail = len % sizeof(word_t); tail != 0; --tail)
        *d++ = value;
}

[[maybe_unused]] CHECKED_MEM_INLINE void portable_move_bytes(uint8_t *d, const uint8_t *s,
                                                             uint32_t len)
{
    if (reinterpret_cast<uintptr_t>(d) < reinterpret_cast<uintptr_t>(s))
        move_bytes<true>(d, s, len);
    else
        move_bytes<false>(d + len, s + len, len);
}

template <typename T>
CHECKED_MEM_INLINE void portable_set(T *d, uint32_t len, T value)
{
    fill_elements(d, len, value);
}

template <typename T>
CHECKED_MEM_INLINE void portable_move(T *d, const T *s, uint32_t len)
{
    move_elements(d, s, len);
}

// The checked copies' ranges never overlap, so upward is always exact.
[[maybe_unused]] CHECKED_MEM_INLINE void portable_copy8(uint8_t *d, const uint8_t *s, uint32_t len)
{
    move_bytes<true>(d, s, len);
}

template <typename T>
CHECKED_MEM_INLINE void portable_copy(T *d, const T *s, uint32_t len)
{
    unrolled16(len, [&] { copy_block16<true>(d, s); }, [&] { copy_step<true>(d, s); });
}

#if CHECKED_MEM_VECTOR_KERNELS

// Sizes in bytes from which the long paths change; each was chosen by measurement beside the C
// library (see the README). From kAlignFrom the loop aligns dest to 64 bytes; below it the
// lead would cost more than the split stores it saves. From kRepFrom an upward copy between
// disjoint ranges is one rep movsb.
constexpr size_t kAlignFrom = 2048;
[[maybe_unused]] constexpr size_t kRepFrom = 28672;
constexpr size_t kLine = 64;
// The chunks of the x86-64-v4 kernels, in bytes: for copies, and for fills.
[[maybe_unused]] constexpr size_t kV4Chunk = 64;
[[maybe_unused]] constexpr size_t kV4FillChunk = 64;

// The N-byte chunks: `value` to hold one, `any` to access one at any address, a type of
// alignment 1 that may alias any object.
template <size_t N>
struct Chunk;
template <>
struct Chunk<2> {
    typedef uint16_t value;
    typedef uint16_t any __attribute__((__may_alias__, __aligned__(1)));
};
template <>
struct Chunk<4> {
    typedef uint32_t value;
    typedef uint32_t any __attribute__((__may_alias__, __aligned__(1)));
};
template <>
struct Chunk<8> {
    typedef uint64_t value;
    typedef uint64_t any __attribute__((__may_alias__, __aligned__(1)));
};
template <>
struct Chunk<16> {
    typedef uint32_t value __attribute__((__vector_size__(16)));
    typedef uint32_t any __attribute__((__vector_size__(16), __may_alias__, __aligned__(1)));
};
template <>
struct Chunk<32> {
    typedef uint32_t value __attribute__((__vector_size__(32)));
    typedef uint32_t any __attribute__((__vector_size__(32), __may_alias__, __aligned__(1)));
};
template <>
struct Chunk<64> {
    typedef uint32_t value __attribute__((__vector_size__(64)));
    typedef uint32_t any __attribute__((__vector_size__(64), __may_alias__, __aligned__(1)));
};

template <size_t N>
using chunk = typename Chunk<N>::value;

// Chunks travel by reference only: a vector passed or returned by value would be an ABI
// question for every level, and these helpers are always inlined anyway.
template <size_t N>
CHECKED_MEM_INLINE void load(chunk<N> &v, const uint8_t *p)
{
    v = *reinterpret_cast<const typename Chunk<N>::any *>(p);
}

template <size_t N>
CHECKED_MEM_INLINE void store(uint8_t *p, const chunk<N> &v)
{
    *reinterpret_cast<typename Chunk<N>::any *>(p) = v;
}

// Copies n bytes, N <= n <= 2N, as the chunks at both ends; both loads come before both
// stores, so overlap in either direction is exact.
template <size_t N>
CHECKED_MEM_INLINE void copy_ends(uint8_t *d, const uint8_t *s, size_t n)
{
    chunk<N> a, b;
    load<N>(a, s);
    load<N>(b, s + n - N);
    store<N>(d, a);
    store<N>(d + n - N, b);
}

// The same for 2N <= n <= 4N, with two chunks at each end.
template <size_t N>
CHECKED_MEM_INLINE void copy_ends2(uint8_t *d, const uint8_t *s, size_t n)
{
    chunk<N> a0, a1, b0, b1;
    load<N>(a0, s);
    load<N>(a1, s + N);
    load<N>(b0, s + n - 2 * N);
    load<N>(b1, s + n - N);
    store<N>(d, a0);
    store<N>(d + N, a1);
    store<N>(d + n - 2 * N, b0);
    store<N>(d + n - N, b1);
}

// The same for 4N <= n <= 8N, with four chunks at each end.
template <size_t N>
CHECKED_MEM_INLINE void copy_ends4(uint8_t *d, const uint8_t *s, size_t n)
{
    chunk<N> a0, a1, a2, a3, b0, b1, b2, b3;
    load<N>(a0, s);
    load<N>(a1, s + N);
    load<N>(a2, s + 2 * N);
    load<N>(a3, s + 3 * N);
    load<N>(b0, s + n - 4 * N);
    load<N>(b1, s + n - 3 * N);
    load<N>(b2, s + n - 2 * N);
    load<N>(b3, s + n - N);
    store<N>(d, a0);
    store<N>(d + N, a1);
    store<N>(d + 2 * N, a2);
    store<N>(d + 3 * N, a3);
    store<N>(d + n - 4 * N, b0);
    store<N>(d + n - 3 * N, b1);
    store<N>(d + n - 2 * N, b2);
    store<N>(d + n - N, b3);
}

// Copies n <= 8C bytes (C the level's chunk) by size class and returns true, or returns false
// for longer ones. Every class loads all its bytes before it stores any.
template <size_t C>
CHECKED_MEM_INLINE bool copy_small(uint8_t *d, const uint8_t *s, size_t n)
{
    if (n <= 16) {
        if (n >= 8)
            copy_ends<8>(d, s, n);
        else if (n >= 4)
            copy_ends<4>(d, s, n);
        else if (n >= 2)
            copy_ends<2>(d, s, n);
        else if (n == 1)
            *d = *s;
        return true;
    }
    if (n <= 32) {
        copy_ends<16>(d, s, n);
        return true;
    }
    if constexpr (C == 64) {
        if (n <= 64) {
            copy_ends<32>(d, s, n);
            return true;
        }
    }
    if (n <= 2 * C)
        copy_ends<C>(d, s, n);
    else if (n <= 4 * C)
        copy_ends2<C>(d, s, n);
    else if (n <= 8 * C)
        copy_ends4<C>(d, s, n);
    else
        return false;
    return true;
}

// One step of the long loops: 4 chunks from s + i to d + i, all loads before the stores.
template <size_t C>
CHECKED_MEM_INLINE void copy_step4(uint8_t *d, const uint8_t *s, size_t i)
{
    chunk<C> a0, a1, a2, a3;
    load<C>(a0, s + i);
    load<C>(a1, s + i + C);
    load<C>(a2, s + i + 2 * C);
    load<C>(a3, s + i + 3 * C);
    store<C>(d + i, a0);
    store<C>(d + i + C, a1);
    store<C>(d + i + 2 * C, a2);
    store<C>(d + i + 3 * C, a3);
}

// One upward rep movsb of n bytes.
// A sanitized build has none: the sanitizer cannot see the bytes it moves, so such a build
// stays in the vector loop.
#if !CHECKED_MEM_SANITIZED
CHECKED_MEM_INLINE void rep_movsb(uint8_t *d, const uint8_t *s, size_t n)
{
    asm volatile("rep movsb" : "+D"(d), "+S"(s), "+c"(n) : : "memory");
}
#endif

// Copies n > 8C bytes upward: exact when dest lies below src or the ranges are apart. The loop
// copies 4 chunks per step, each step's loads before its stores, and every byte it stores lies
// below every source byte it has yet to load. The last 4 chunks and the first 64 bytes are
// loaded before the loop and stored after it, so the loop needs no remainder and the lead that
// aligns dest needs no byte steps. With Disjoint, the ranges are known to be apart.
template <size_t C, bool Disjoint>
CHECKED_MEM_INLINE void copy_up_long(uint8_t *d, const uint8_t *s, size_t n)
{
#if !CHECKED_MEM_SANITIZED
    if (n >= kRepFrom &&
        (Disjoint || reinterpret_cast<uintptr_t>(s) - reinterpret_cast<uintptr_t>(d) >= n)) {
        rep_movsb(d, s, n);
        return;
    }
#endif
    chunk<C> t0, t1, t2, t3;
    load<C>(t0, s + n - 4 * C);
    load<C>(t1, s + n - 3 * C);
    load<C>(t2, s + n - 2 * C);
    load<C>(t3, s + n - C);
    size_t i = 0;
    if (n >= kAlignFrom) {
        // The first 64 bytes, then the loop from dest's first 64-byte boundary above dest.
        chunk<C> h0, h1;
        load<C>(h0, s);
        if constexpr (C < kLine)
            load<C>(h1, s + C);
        for (i = kLine - (reinterpret_cast<uintptr_t>(d) & (kLine - 1)); n - i > 4 * C;
             i += 4 * C)
            copy_step4<C>(d, s, i);
        store<C>(d, h0);
        if constexpr (C < kLine)
            store<C>(d + C, h1);
    } else {
        for (; n - i > 4 * C; i += 4 * C)
            copy_step4<C>(d, s, i);
    }
    store<C>(d + n - 4 * C, t0);
    store<C>(d + n - 3 * C, t1);
    store<C>(d + n - 2 * C, t2);
    store<C>(d + n - C, t3);
}

// Copies n > 8C bytes downward from the ends: exact when dest lies above src. The mirror of
// copy_up_long: every byte a step stores lies above every source byte yet to be loaded; the
// first 4 chunks and the last 64 bytes are loaded before the loop and stored after it.
template <size_t C>
CHECKED_MEM_INLINE void copy_down_long(uint8_t *d, const uint8_t *s, size_t n)
{
    chunk<C> h0, h1, h2, h3;
    load<C>(h0, s);
    load<C>(h1, s + C);
    load<C>(h2, s + 2 * C);
    load<C>(h3, s + 3 * C);
    size_t e = n;
    if (n >= kAlignFrom) {
        // The last 64 bytes, then the loop down from dest's last 64-byte boundary below its end.
        chunk<C> u0, u1;
        load<C>(u0, s + n - C);
        if constexpr (C < kLine)
            load<C>(u1, s + n - 2 * C);
        for (e = n - ((reinterpret_cast<uintptr_t>(d) + n) & (kLine - 1)); e > 4 * C;
             e -= 4 * C)
            copy_step4<C>(d, s, e - 4 * C);
        store<C>(d + n - C, u0);
        if constexpr (C < kLine)
            store<C>(d + n - 2 * C, u1);
    } else {
        for (; e > 4 * C; e -= 4 * C)
            copy_step4<C>(d, s, e - 4 * C);
    }
    store<C>(d, h0);
    store<C>(d + C, h1);
    store<C>(d + 2 * C, h2);
    store<C>(d + 3 * C, h3);
}

// A move of n bytes: upward unless dest lies above src within the source range.
template <size_t C>
CHECKED_MEM_INLINE void vector_move(uint8_t *d, const uint8_t *s, size_t n)
{
    if (copy_small<C>(d, s, n))
        return;
    if (reinterpret_cast<uintptr_t>(d) - reinterpret_cast<uintptr_t>(s) >= n)
        copy_up_long<C, false>(d, s, n);
    else
        copy_down_long<C>(d, s, n);
}

// A copy of n bytes between disjoint ranges.
template <size_t C>
CHECKED_MEM_INLINE void vector_copy(uint8_t *d, const uint8_t *s, size_t n)
{
    if (!copy_small<C>(d, s, n))
        copy_up_long<C, true>(d, s, n);
}

// Stores N bytes of the pattern p (a 32-bit word) at d.
template <size_t N>
CHECKED_MEM_INLINE void store_pattern(uint8_t *d, uint32_t p)
{
    if constexpr (N <= 4) {
        store<N>(d, static_cast<chunk<N>>(p));
    } else if constexpr (N == 8) {
        store<8>(d, p * uint64_t{0x100000001});
    } else {
        const chunk<N> v = chunk<N>{} + p;
        store<N>(d, v);
    }
}

// Fills n bytes with a pattern of period W (the element width, dividing 4) given as the
// 32-bit word p. Every store begins at an offset from d that is a multiple of W, so each element
// receives the pattern in its own byte order; the stores at both ends may overlap.
template <size_t C, size_t W>
CHECKED_MEM_INLINE void vector_fill(uint8_t *d, size_t n, uint32_t p)
{
    if (n <= 16) {
        if (n >= 8) {
            store_pattern<8>(d, p);
            store_pattern<8>(d + n - 8, p);
        } else if (n >= 4) {
            store_pattern<4>(d, p);
            store_pattern<4>(d + n - 4, p);
        } else if (n >= 2) {
            store_pattern<2>(d, p);
            store_pattern<2>(d + n - 2, p);
        } else if (n == 1) {
            *d = static_cast<uint8_t>(p);
        }
        return;
    }
    if (n <= 32) {
        store_pattern<16>(d, p);
        store_pattern<16>(d + n - 16, p);
        return;
    }
    if constexpr (C == 64) {
        if (n <= 64) {
            store_pattern<32>(d, p);
            store_pattern<32>(d + n - 32, p);
            return;
        }
    }
    const chunk<C> v = chunk<C>{} + p;
    if (n <= 2 * C) {
        store<C>(d, v);
        store<C>(d + n - C, v);
        return;
    }
    if (n <= 4 * C) {
        store<C>(d, v);
        store<C>(d + C, v);
        store<C>(d + n - 2 * C, v);
        store<C>(d + n - C, v);
        return;
    }
    // The first 64 bytes, then a loop of 4 chunks from dest's first 64-byte boundary (rounded
    // down to the element width, which an element-aligned dest never needs), then the last 4
    // chunks.
    store<C>(d, v);
    if constexpr (C < kLine)
        store<C>(d + C, v);
    CHECKED_MEM_UNROLL2
    for (size_t i = (kLine - (reinterpret_cast<uintptr_t>(d) & (kLine - 1))) & ~(W - 1);
         n - i > 4 * C; i += 4 * C) {
        store<C>(d + i, v);
        store<C>(d + i + C, v);
        store<C>(d + i + 2 * C, v);
        store<C>(d + i + 3 * C, v);
    }
    store<C>(d + n - 4 * C, v);
    store<C>(d + n - 3 * C, v);
    store<C>(d + n - 2 * C, v);
    store<C>(d + n - C, v);
}

// The vector kernels with chunks of C bytes for copies and F bytes for fills, with the
// signatures of the entries.
template <size_t C, size_t F>
struct VectorKernels {
    static CHECKED_MEM_INLINE void set8(uint8_t *d, uint32_t len, uint8_t value)
    {
        vector_fill<F, 1>(d, len, value * 0x01010101u);
    }
    static CHECKED_MEM_INLINE void set16(uint16_t *d, uint32_t len, uint16_t value)
    {
        vector_fill<F, 2>(reinterpret_cast<uint8_t *>(d), size_t{len} * 2,
                          value * 0x00010001u);
    }
    static CHECKED_MEM_INLINE void set32(uint32_t *d, uint32_t len, uint32_t value)
    {
        vector_fill<F, 4>(reinterpret_cast<uint8_t *>(d), size_t{len} * 4, value);
    }
    static CHECKED_MEM_INLINE void move8(uint8_t *d, const uint8_t *s, uint32_t len)
    {
        vector_move<C>(d, s, len);
    }
    static CHECKED_MEM_INLINE void move16(uint16_t *d, const uint16_t *s, uint32_t len)
    {
        vector_move<C>(reinterpret_cast<uint8_t *>(d), reinterpret_cast<const uint8_t *>(s),
                       size_t{len} * 2);
    }
    static CHECKED_MEM_INLINE void move32(uint32_t *d, const uint32_t *s, uint32_t len)
    {
        vector_move<C>(reinterpret_cast<uint8_t *>(d), reinterpret_cast<const uint8_t *>(s),
                       size_t{len} * 4);
    }
    static CHECKED_MEM_INLINE void copy8(uint8_t *d, const uint8_t *s, uint32_t len)
    {
        vector_copy<C>(d, s, len);
    }
    static CHECKED_MEM_INLINE void copy16(uint16_t *d, const uint16_t *s, uint32_t len)
    {
        vector_copy<C>(reinterpret_cast<uint8_t *>(d), reinterpret_cast<const uint8_t *>(s),
                       size_t{len} * 2);
    }
    static CHECKED_MEM_INLINE void copy32(uint32_t *d, const uint32_t *s, uint32_t len)
    {
        vector_copy<C>(reinterpret_cast<uint8_t *>(d), reinterpret_cast<const uint8_t *>(s),
                       size_t{len} * 4);
    }
};

#endif // CHECKED_MEM_VECTOR_KERNELS

} // namespace

namespace {

// The end of every entry: its stores are never elided, and it reports success.
CHECKED_MEM_INLINE errno_t finish(const void *d)
{
    checked_mem::detail::keep_stores(d);
    return MEM_OK;
}

} // namespace

// The entries. X(name, vector kernel, portable kernel, signature, arguments) for each.
#define CHECKED_MEM_ENTRIES(X)                                                                   \
    X(set8_kernel, set8, portable_set8, (uint8_t * d, uint32_t len, uint8_t value),              \
      (d, len, value))                                                                           \
    X(set16_kernel, set16, portable_set<uint16_t>, (uint16_t * d, uint32_t len, uint16_t value),  \
      (d, len, value))                                                                           \
    X(set32_kernel, set32, portable_set<uint32_t>, (uint32_t * d, uint32_t len, uint32_t value),  \
      (d, len, value))                                                                           \
    X(move_bytes_kernel, move8, portable_move_bytes,                                             \
      (uint8_t * d, const uint8_t *s, uint32_t len), (d, s, len))                                \
    X(move8_kernel, move8, portable_move<uint8_t>, (uint8_t * d, const uint8_t *s, uint32_t len), \
      (d, s, len))                                                                               \
    X(move16_kernel, move16, portable_move<uint16_t>,                                            \
      (uint16_t * d, const uint16_t *s, uint32_t len), (d, s, len))                              \
    X(move32_kernel, move32, portable_move<uint32_t>,                                            \
      (uint32_t * d, const uint32_t *s, uint32_t len), (d, s, len))                              \
    X(copy8_kernel, copy8, portable_copy8, (uint8_t * d, const uint8_t *s, uint32_t len),        \
      (d, s, len))                                                                               \
    X(copy16_kernel, copy16, portable_copy<uint16_t>,                                            \
      (uint16_t * d, const uint16_t *s, uint32_t len), (d, s, len))                              \
    X(copy32_kernel, copy32, portable_copy<uint32_t>,                                            \
      (uint32_t * d, const uint32_t *s, uint32_t len), (d, s, len))

#if CHECKED_MEM_DISPATCH

// Each entry is an ifunc: the loader asks its resolver once which level's kernel this processor
// runs. Resolvers run before the sanitizers' runtime is set up, so they are not instrumented.
#if defined(__clang__)
#define CHECKED_MEM_RESOLVER                                                                     \
    __attribute__((visibility("hidden"), no_sanitize("address", "undefined", "coverage")))
#else
#define CHECKED_MEM_RESOLVER                                                                     \
    __attribute__((visibility("hidden"), no_sanitize("address", "undefined")))
#endif
#if defined(__clang__)
// clang splits 64-byte vectors in two unless told that the function may use 512-bit ones.
#define CHECKED_MEM_V4 __attribute__((target("arch=x86-64-v4"), min_vector_width(512)))
#else
#define CHECKED_MEM_V4 __attribute__((target("arch=x86-64-v4")))
#endif
#define CHECKED_MEM_V3 __attribute__((target("arch=x86-64-v3")))

namespace {

enum class Level { portable, v3, v4 };

CHECKED_MEM_INLINE Level cpu_level()
{
    __builtin_cpu_init();
#if defined(__clang__)
    // clang names no levels here; these are the features of theirs that the kernels use.
    const bool v3 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
                    __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("fma");
    const bool v4 = v3 && __builtin_cpu_supports("avx512f") &&
                    __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512dq") &&
                    __builtin_cpu_supports("avx512vl");
#else
    const bool v3 = __builtin_cpu_supports("x86-64-v3");
    const bool v4 = __builtin_cpu_supports("x86-64-v4");
#endif
    return v4 ? Level::v4 : v3 ? Level::v3 : Level::portable;
}

#define CHECKED_MEM_LEVELS(entry, vector, portable, params, args)                                \
    CHECKED_MEM_V4 errno_t entry##_v4 params                                                     \
    {                                                                                            \
        VectorKernels<kV4Chunk, kV4FillChunk>::vector args;                                      \
        return finish(d);                                                                        \
    }                                                                                            \
    CHECKED_MEM_V3 errno_t entry##_v3 params                                                     \
    {                                                                                            \
        VectorKernels<32, 32>::vector args;                                                      \
        return finish(d);                                                                        \
    }                                                                                            \
    errno_t entry##_portable params                                                              \
    {                                                                                            \
        portable args;                                                                           \
        return finish(d);                                                                        \
    }
CHECKED_MEM_ENTRIES(CHECKED_MEM_LEVELS)

} // namespace

#define CHECKED_MEM_IFUNC(entry, vector, portable, params, args)                                 \
    extern "C" CHECKED_MEM_RESOLVER decltype(&entry##_portable) checked_mem_resolve_##entry()   \
    {                                                                                            \
        switch (cpu_level()) {                                                                   \
        case Level::v4: return entry##_v4;                                                       \
        case Level::v3: return entry##_v3;                                                       \
        default: return entry##_portable;                                                        \
        }                                                                                        \
    }                                                                                            \
    namespace checked_mem::detail {                                                              \
    errno_t entry params __attribute__((ifunc("checked_mem_resolve_" #entry)));                  \
    }
CHECKED_MEM_ENTRIES(CHECKED_MEM_IFUNC)

#else // one level, chosen by the compiler's flags

#if CHECKED_MEM_VECTOR_KERNELS && defined(__AVX512BW__) && defined(__AVX512VL__)
#define CHECKED_MEM_ONE_LEVEL(entry, vector, portable, params, args)                             \
    errno_t checked_mem::detail::entry params                                                    \
    {                                                                                            \
        VectorKernels<kV4Chunk, kV4FillChunk>::vector args;                                      \
        return finish(d);                                                                        \
    }
#elif CHECKED_MEM_VECTOR_KERNELS && defined(__AVX2__)
#define CHECKED_MEM_ONE_LEVEL(entry, vector, portable, params, args)                             \
    errno_t checked_mem::detail::entry params                                                    \
    {                                                                                            \
        VectorKernels<32, 32>::vector args;                                                      \
        return finish(d);                                                                        \
    }
#else
#define CHECKED_MEM_ONE_LEVEL(entry, vector, portable, params, args)                             \
    errno_t checked_mem::detail::entry params                                                    \
    {                                                                                            \
        portable args;                                                                           \
        return finish(d);                                                                        \
    }
#endif
CHECKED_MEM_ENTRIES(CHECKED_MEM_ONE_LEVEL)

#endif

namespace kernels = checked_mem::detail;

extern "C" void mem_prim_set(void *dest, uint32_t len, uint8_t value)
{
    kernels::set8_kernel(static_cast<uint8_t *>(dest), len, value);
}

extern "C" void mem_prim_move(void *dest, const void *src, uint32_t len)
{
    kernels::move_bytes_kernel(static_cast<uint8_t *>(dest), static_cast<const uint8_t *>(src),
                               len);
}

extern "C" void mem_prim_set16(uint16_t *dest, uint32_t len, uint16_t value)
{
    kernels::set16_kernel(dest, len, value);
}

extern "C" void mem_prim_set32(uint32_t *dest, uint32_t len, uint32_t value)
{
    kernels::set32_kernel(dest, len, value);
}

extern "C" void mem_prim_move8(uint8_t *dest, const uint8_t *src, uint32_t len)
{
    kernels::move8_kernel(dest, src, len);
}

extern "C" void mem_prim_move16(uint16_t *dest, const uint16_t *src, uint32_t len)
{
    kernels::move16_kernel(dest, src, len);
}

extern "C" void mem_prim_move32(uint32_t *dest, const uint32_t *src, uint32_t len)
{
    kernels::move32_kernel(dest, src, len);
}

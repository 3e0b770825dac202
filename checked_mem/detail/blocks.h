// The building blocks of the vector kernels: chunk types, the two operations a block performs
// (copy, fill), and the verbs that cover a range with blocks. No sizes, no levels: the size-class
// ladders in vector_kernels.h choose among these. Internal: not installed.
//
// One argument makes every verb exact for overlapping moves, and it is made here, once:
// - within a verb's step, every load comes before the first store;
// - an upward step stores only below every source byte that a later step loads, and a downward
//   step only above it. So when dest lies below src (or the ranges are apart), the upward
//   verbs equal a copy through a temporary buffer; when dest lies above src, the downward ones.
// The head_tail verbs are a single step and so are exact in either direction.
//
// Every chunk is accessed through a vector (or integer) type of alignment 1 that may alias any
// object, so the accesses are well-defined at any address.
#ifndef CHECKED_MEM_DETAIL_BLOCKS_H
#define CHECKED_MEM_DETAIL_BLOCKS_H

#include "platform.h"

#include <stddef.h>
#include <stdint.h>

namespace checked_mem::detail {

// The N-byte chunks: `type` holds one, `unaligned` accesses one at any address.
template <size_t N>
struct Chunk {
    static_assert(N >= 16 && N % 16 == 0, "vector chunks are whole 16-byte registers");
    typedef uint32_t type __attribute__((__vector_size__(N)));
    typedef uint32_t unaligned __attribute__((__vector_size__(N), __may_alias__, __aligned__(1)));
};
template <>
struct Chunk<1> {
    typedef uint8_t type;
    typedef uint8_t unaligned __attribute__((__may_alias__));
};
template <>
struct Chunk<2> {
    typedef uint16_t type;
    typedef uint16_t unaligned __attribute__((__may_alias__, __aligned__(1)));
};
template <>
struct Chunk<4> {
    typedef uint32_t type;
    typedef uint32_t unaligned __attribute__((__may_alias__, __aligned__(1)));
};
template <>
struct Chunk<8> {
    typedef uint64_t type;
    typedef uint64_t unaligned __attribute__((__may_alias__, __aligned__(1)));
};

template <size_t N>
using chunk = typename Chunk<N>::type;

// The N-byte chunk of the 32-bit pattern p, repeated from its first byte: a 1, 2 or 4-byte chunk
// is its low bytes, a longer one p in every 32-bit lane.
template <size_t N>
CHECKED_MEM_INLINE void store_pattern(uint8_t *at, uint32_t p)
{
    typedef typename Chunk<N>::unaligned *ptr;
    if constexpr (N <= 4)
        *reinterpret_cast<ptr>(at) = static_cast<chunk<N>>(p);
    else if constexpr (N == 8)
        *reinterpret_cast<ptr>(at) = p * uint64_t{0x100000001};
    else
        *reinterpret_cast<ptr>(at) = chunk<N>{} + p;
}

// The operations. Each names its destination and says what a chunk stored at an offset from it
// holds. Chunks travel by reference only: a vector passed or returned by value would be an ABI
// question for every level, and all of this is inlined anyway.

// A copy from s to d: the chunk at an offset is the source's chunk at that offset.
struct CopyOp {
    uint8_t *d;
    const uint8_t *s;
    // The width that every store offset is a multiple of: any for a copy of bytes.
    static constexpr size_t step = 1;
    // Whether a chunk is loaded before it is stored.
    static constexpr bool loads = true;

    template <size_t N>
    CHECKED_MEM_INLINE void load(chunk<N> &v, size_t at) const
    {
        v = *reinterpret_cast<const typename Chunk<N>::unaligned *>(s + at);
    }
    template <size_t N>
    CHECKED_MEM_INLINE void store(size_t at, const chunk<N> &v) const
    {
        *reinterpret_cast<typename Chunk<N>::unaligned *>(d + at) = v;
    }
};

// A fill of elements of W bytes (W divides 4) with the pattern p, their value repeated to 32
// bits: it loads nothing, and every chunk it stores is the pattern. Every store offset is a
// multiple of W, so each element receives the value in its own byte order.
template <size_t W>
struct FillOp {
    uint8_t *d;
    uint32_t p;
    static constexpr size_t step = W;
    static constexpr bool loads = false;

    template <size_t N>
    CHECKED_MEM_INLINE void load(chunk<N> &, size_t) const
    {
    }
    template <size_t N>
    CHECKED_MEM_INLINE void store(size_t at, const chunk<N> &) const
    {
        store_pattern<N>(d + at, p);
    }
};

// The verbs. n is the length of the whole range in bytes, offsets count from its start.

// Loads (stores) the K chunks of N bytes from offset `at` into (from) v.
template <size_t N, size_t K, typename Op>
CHECKED_MEM_INLINE void load_chunks(const Op &op, size_t at, chunk<N> (&v)[K])
{
#pragma GCC unroll 16
    for (size_t k = 0; k < K; ++k)
        op.template load<N>(v[k], at + k * N);
}
template <size_t N, size_t K, typename Op>
CHECKED_MEM_INLINE void store_chunks(const Op &op, size_t at, const chunk<N> (&v)[K])
{
#pragma GCC unroll 16
    for (size_t k = 0; k < K; ++k)
        op.template store<N>(at + k * N, v[k]);
}

// K chunks of N bytes from offset `at`: all K loads, then all K stores.
template <size_t N, size_t K, typename Op>
CHECKED_MEM_INLINE void run(const Op &op, size_t at)
{
    chunk<N> v[K] = {};
    load_chunks<N>(op, at, v);
    store_chunks<N>(op, at, v);
}

// Covers any n in [K*N, 2*K*N] with K chunks at each end, overlapping in the middle where n is
// below 2*K*N: all loads, then the stores of the head, then those of the tail.
template <size_t N, size_t K, typename Op>
CHECKED_MEM_INLINE void head_tail(const Op &op, size_t n)
{
    chunk<N> head[K] = {}, tail[K] = {};
    load_chunks<N>(op, 0, head);
    load_chunks<N>(op, n - K * N, tail);
    store_chunks<N>(op, 0, head);
    store_chunks<N>(op, n - K * N, tail);
}

// Steps of K chunks upward from offset `from` while more than K*N bytes remain from the step's
// start, so it stops at most K*N bytes short of the end. With `unrolled`, unrolled twice;
// otherwise not at all (vector_kernels.h says which where).
template <size_t N, size_t K, typename Op>
CHECKED_MEM_INLINE void loop_up(const Op &op, size_t from, size_t n, bool unrolled)
{
    if (unrolled) {
#pragma GCC unroll 2
        for (size_t i = from; n - i > K * N; i += K * N)
            run<N, K>(op, i);
    } else {
#pragma GCC unroll 1
        for (size_t i = from; n - i > K * N; i += K * N)
            run<N, K>(op, i);
    }
}

// Steps of K chunks downward, each ending where the one before began, from offset `end` while
// more than K*N bytes lie below it; unrolled as loop_up.
template <size_t N, size_t K, typename Op>
CHECKED_MEM_INLINE void loop_down(const Op &op, size_t end, bool unrolled)
{
    if (unrolled) {
#pragma GCC unroll 2
        for (size_t e = end; e > K * N; e -= K * N)
            run<N, K>(op, e - K * N);
    } else {
#pragma GCC unroll 1
        for (size_t e = end; e > K * N; e -= K * N)
            run<N, K>(op, e - K * N);
    }
}

// The offset of the first Line-byte boundary of the destination strictly above its start (1 to
// Line bytes), rounded down to the operation's step.
template <size_t Line, typename Op>
CHECKED_MEM_INLINE size_t line_lead(const Op &op)
{
    return (Line - (reinterpret_cast<uintptr_t>(op.d) & (Line - 1))) & ~(Op::step - 1);
}

// The offset of the destination's last Line-byte boundary at or below its end.
template <size_t Line, typename Op>
CHECKED_MEM_INLINE size_t line_trail(const Op &op, size_t n)
{
    return n - ((reinterpret_cast<uintptr_t>(op.d) + n) & (Line - 1));
}

// Covers any n > 4N with the upward loop of 4 chunks and a tail of 4 chunks, loaded before the
// loop and stored after it, so the loop needs no remainder. With `align`, the loop starts at the
// destination's first Line boundary (no store of it splits a line), and the first Line bytes
// are loaded before the loop and stored after it, so the lead needs no steps.
//
// An operation that loads nothing (a fill) has no source to preserve, so it stores its head and
// tail before the loop instead: the stores then run in address order from the start, and the
// loop is the last thing the verb does.
template <size_t N, size_t Line, typename Op>
CHECKED_MEM_INLINE void loop_and_tail_up(const Op &op, size_t n, bool align, bool unrolled)
{
    static_assert(Line % N == 0, "the line is whole chunks");
    chunk<N> head[Line / N] = {}, tail[4] = {};
    load_chunks<N>(op, n - 4 * N, tail);
    if (align)
        load_chunks<N>(op, 0, head);
    if constexpr (!Op::loads) {
        if (align)
            store_chunks<N>(op, 0, head);
        store_chunks<N>(op, n - 4 * N, tail);
    }
    loop_up<N, 4>(op, align ? line_lead<Line>(op) : 0, n, unrolled);
    if constexpr (Op::loads) {
        if (align)
            store_chunks<N>(op, 0, head);
        store_chunks<N>(op, n - 4 * N, tail);
    }
}

// A fill of any n >= 4N (where 4N >= Line): 4 chunks at the start, the upward loop of 4 chunks
// from the destination's first Line boundary more than 4N - Line bytes above its start (4N
// above an aligned one), and 4 chunks at the end, in address order. Line is a cache line or a
// chunk (whose stores at its boundaries split no line either). The loop is aligned as
// loop_and_tail_up's, one Line later: from an aligned destination, a length of whole steps
// stores no byte twice. The loop is not unrolled (see VectorLevel::set).
template <size_t N, size_t Line, size_t W>
CHECKED_MEM_INLINE void head_loop_tail(const FillOp<W> &op, size_t n)
{
    static_assert(Line % N == 0 && 4 * N >= Line, "the first chunks cover the lead");
    const chunk<N> unused[4] = {}; // a fill's store writes its pattern, whatever the chunk
    store_chunks<N>(op, 0, unused);
    loop_up<N, 4>(op, line_lead<Line>(op) + (4 * N - Line), n, false);
    store_chunks<N>(op, n - 4 * N, unused);
}

// The mirror of loop_and_tail_up: the downward loop from the end, the first 4 chunks loaded
// before it and stored after it; with `align`, the loop starts at the destination's last Line
// boundary at or below its end, and the last Line bytes are loaded before and stored after.
template <size_t N, size_t Line, typename Op>
CHECKED_MEM_INLINE void loop_and_tail_down(const Op &op, size_t n, bool align, bool unrolled)
{
    static_assert(Line % N == 0, "the line is whole chunks");
    chunk<N> head[4] = {};
    load_chunks<N>(op, 0, head);
    if (align) {
        chunk<N> tail[Line / N] = {};
        load_chunks<N>(op, n - Line, tail);
        loop_down<N, 4>(op, line_trail<Line>(op, n), unrolled);
        store_chunks<N>(op, n - Line, tail);
    } else {
        loop_down<N, 4>(op, n, unrolled);
    }
    store_chunks<N>(op, 0, head);
}

#if CHECKED_MEM_HAVE_REP_STRINGS
// The string instructions, the only inline assembly (none in a sanitized build, see
// platform.h). Each covers the whole range in one step.

// A copy of any n as one rep movsb, upward in byte steps: exact where dest lies below src or the
// ranges are apart.
CHECKED_MEM_INLINE void rep_copy_up(const CopyOp &op, size_t n)
{
    uint8_t *d = op.d;
    const uint8_t *s = op.s;
    asm volatile("rep movsb" : "+D"(d), "+S"(s), "+c"(n) : : "memory");
}

// A fill of any n >= 2 * Line: the first and the last Line bytes as chunks of N, and between
// them one rep stosq of the pattern's 8-byte words from the destination's first Line boundary
// (line_lead, a multiple of W from dest, so each element receives its own value), which stops
// fewer than 8 bytes short of the end.
template <size_t N, size_t Line, size_t W>
CHECKED_MEM_INLINE void rep_fill(const FillOp<W> &op, size_t n)
{
    static_assert(Line % N == 0, "the line is whole chunks");
    const chunk<N> ends[Line / N] = {};
    store_chunks<N>(op, 0, ends);
    const size_t lead = line_lead<Line>(op);
    uint8_t *d = op.d + lead;
    size_t words = (n - lead) / 8;
    asm volatile("rep stosq" : "+D"(d), "+c"(words) : "a"(op.p * uint64_t{0x100000001}) : "memory");
    store_chunks<N>(op, n - Line, ends);
}
#endif

} // namespace checked_mem::detail

#endif // CHECKED_MEM_DETAIL_BLOCKS_H

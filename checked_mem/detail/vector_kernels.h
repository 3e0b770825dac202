// The vector kernels: each primitive as a range of bytes (a copy of len 32-bit elements is a
// copy of 4 * len bytes), covered by size class with the blocks of blocks.h in chunks of C
// bytes. One template serves every vector level; a level is its chunk width. Internal: not
// installed.
//
// By length n in bytes:
//   - up to 16C (x86-64-v3's copies and moves), 8C (x86-64-v4's, and x86-64-v3's fills) or 4C
//     (x86-64-v4's fills): by_size_class, a head_tail of the class's chunks, every load before
//     the first store;
//   - longer copies and moves: the loop of 4 chunks upward (dest below src, or the ranges apart)
//     or downward (dest above src within the source), from kLineLeadFrom aligned to dest's
//     cache lines, below it to dest's chunks where a chunk is less than a line (x86-64-v3's
//     downward loop: to its chunks at every length, see copy_down_long); in the _erms
//     variants, an upward copy of kRepMovsbFrom bytes or more between ranges apart is one rep
//     movsb, which the processor runs as whole cache lines (on x86-64-v3 unless dest lies just
//     above src modulo the page, see rep_movsb_runs_fast);
//   - longer fills: the upward loop, always aligned (x86-64-v3: to dest's 32-byte chunks, after
//     head_loop_tail's four chunks, x86-64-v4: to its lines, after loop_and_tail_up's line of
//     lead), so that no store splits a line; in the _erms variants one rep stosq between the
//     first and the last line, x86-64-v4's from kRepStosFrom, x86-64-v3's from the length the
//     processor's cache sets (v3_rep_stos_from).
#ifndef CHECKED_MEM_DETAIL_VECTOR_KERNELS_H
#define CHECKED_MEM_DETAIL_VECTOR_KERNELS_H

#include "blocks.h"
#include "platform.h"
#include "thresholds.h"

#include <stddef.h>
#include <stdint.h>

namespace checked_mem::detail {

// Whether by_size_class marks its tests for up to 16 and up to 32 bytes as the rarer way: where
// clang builds x86-64-v3. clang lays out each class where its test falls through and the longer
// lengths behind a taken jump, so that unmarked, each class from 33 B was reached through one
// taken jump more than the class before it (the 129-256 B class through four); marked, every
// class from 33 B takes two taken jumps fewer (the 33-64 B class falls through the tree), and the
// classes up to 16 B one more. On an AMD Zen 3, timed beside glibc in one process
// over five placements of the library, in four runs: copies of 64 B rose from 0.87-0.94 times
// memcpy's speed to 1.02-1.08, of 256 B from 0.78-0.80 to 0.86-0.88, fills of 64 B from
// 0.95-1.08 times memset's to 1.15-1.19, of 256 B from 0.87-0.97 to 1.00-1.05, random lengths of
// 1-64 and 1-256 B 1 to 5%; moves of 64-512 B moved by -7 to +15% from run to run; copies, moves
// and fills of 8 and 16 B fell from 1.19-1.67 to 1.11-1.57, random lengths of 1-16 B by 3 to 6%.
// GCC already lays the tree out with the longer classes falling through; the same marks made its
// builds slower (0.97 in geometric mean). x86-64-v4 keeps the layout its machine was measured
// with. The mark stands in each test itself: returned from an inline helper, clang 14 dropped it
// and laid the tree out as before.
#if defined(__clang__)
template <size_t C>
inline constexpr bool kShortRarer = C == kV3Chunk;
#else
template <size_t C>
inline constexpr bool kShortRarer = false;
#endif

// Covers n bytes by size class and returns true, or returns false where n is longer than the
// classes reach: 2 * Top chunks of C bytes (Top is a level's kCopyTop or kFillTop). The classes:
// pairs of 1, 2, 4, 8 bytes up to 16, of 16 up to 32, of 32 up to 64 (where C is 64), then
// head_tails of 1, 2, 4 and 8 chunks at each end, as far as Top.
template <size_t C, size_t Top, typename Op>
CHECKED_MEM_INLINE bool by_size_class(const Op &op, size_t n)
{
    static_assert(C == 32 || C == 64, "the classes below C are written for 32- and 64-byte chunks");
    if (kShortRarer<C> ? __builtin_expect(n <= 16, 0) : n <= 16) {
        if (n >= 8)
            head_tail<8, 1>(op, n);
        else if (n >= 4)
            head_tail<4, 1>(op, n);
        else if (n >= 2)
            head_tail<2, 1>(op, n);
        else if (n == 1)
            run<1, 1>(op, 0);
        return true;
    }
    if (kShortRarer<C> ? __builtin_expect(n <= 32, 0) : n <= 32) {
        head_tail<16, 1>(op, n);
        return true;
    }
    if constexpr (C == 64) {
        if (n <= 64) {
            head_tail<32, 1>(op, n);
            return true;
        }
    }
    if (n <= 2 * C)
        head_tail<C, 1>(op, n);
    else if (n <= 4 * C)
        head_tail<C, 2>(op, n);
    else if (Top >= 4 && n <= 8 * C)
        head_tail<C, 4>(op, n);
    else if (Top >= 8 && n <= 16 * C)
        head_tail<C, 8>(op, n);
    else
        return false;
    return true;
}

// Whether the loops of C-byte chunks over n bytes are unrolled twice. x86-64-v4's always are,
// as they were measured on an AMD Zen 5: a fill loop unrolled eight times ran 64 KiB at 0.8 times
// memset's speed, twice at 1.2 to 1.4. x86-64-v3's are from kUnrolledFrom: below it the
// unrolled loop's test for an odd count of steps mispredicts on half of all random lengths. On
// an AMD Zen 3, loops never unrolled ran random copies and fills of 1-1024 and 1-2048 B 4 to 11%
// faster than loops always unrolled, and forward-overlapping moves of 8 KiB 10% slower; from
// 2 KiB, unrolled again, copies of 2 to 8 KiB ran 3 to 10% faster than never unrolled.
template <size_t C>
CHECKED_MEM_INLINE bool unrolled(size_t n)
{
    return C == kV4Chunk || n >= kUnrolledFrom;
}

// Whether rep movsb copies from src to dest at its full speed on the level with chunks of C
// bytes: on x86-64-v3 unless dest lies 1 to kRepMovsbNear - 1 bytes above src modulo the page
// (thresholds.h); x86-64-v4's machine was not measured so.
template <size_t C>
CHECKED_MEM_INLINE bool rep_movsb_runs_fast(const CopyOp &op)
{
    if constexpr (C == kV3Chunk) {
        const uintptr_t above =
            reinterpret_cast<uintptr_t>(op.d) - reinterpret_cast<uintptr_t>(op.s);
        return ((above - 1) & (kPage - 1)) >= kRepMovsbNear - 1;
    } else {
        return true;
    }
}

// An upward copy longer than the size classes, exact when dest lies below src or the ranges are
// apart; with Disjoint the ranges are known to be apart. With Erms, from kRepMovsbFrom between
// ranges apart it is one rep movsb, where that runs fast (rep_movsb_runs_fast). The loop's
// stores start at dest's first line boundary from kLineLeadFrom; below it, where a chunk is less
// than a line (x86-64-v3), at its first chunk boundary, so that no store splits a line for the
// cost of one chunk; 64-byte chunks (x86-64-v4) go unaligned there, where a lead cost more than
// it saved.
template <size_t C, bool Erms, bool Disjoint>
CHECKED_MEM_INLINE void copy_up_long(const CopyOp &op, size_t n)
{
#if CHECKED_MEM_HAVE_REP_STRINGS
    if constexpr (Erms) {
        if (n >= kRepMovsbFrom &&
            (Disjoint ||
             reinterpret_cast<uintptr_t>(op.s) - reinterpret_cast<uintptr_t>(op.d) >= n) &&
            rep_movsb_runs_fast<C>(op)) {
            rep_copy_up(op, n);
            return;
        }
    }
#endif
    if (n >= kLineLeadFrom)
        loop_and_tail_up<C, kLine>(op, n, true, unrolled<C>(n));
    else
        loop_and_tail_up<C, C>(op, n, C < kLine, unrolled<C>(n));
}

// The mirror of copy_up_long's loop, downward: exact when dest lies above src. Where a chunk is
// less than a line (x86-64-v3) its stores end at dest's last chunk boundary at every length, not
// at its last line boundary from kLineLeadFrom: on an AMD Zen 3, timed beside glibc's memmove in
// one process (GCC and clang), moves of 4 to 32 KiB with dest 40 to 59 bytes above src ran at
// 0.71-0.96 times its speed with the loop aligned to lines and at 0.98-1.06 aligned to chunks
// (src at 0, 11, 16 or 32 bytes into a line; at 48 both ran at 0.96); at distances of whole
// chunks both ran within 4% of each other. A 64-byte chunk (x86-64-v4) is a line, aligned from
// kLineLeadFrom as before.
template <size_t C>
CHECKED_MEM_INLINE void copy_down_long(const CopyOp &op, size_t n)
{
    if (C < kLine || n >= kLineLeadFrom)
        loop_and_tail_down<C, C>(op, n, true, unrolled<C>(n));
    else
        loop_and_tail_down<C, C>(op, n, false, unrolled<C>(n));
}

#if CHECKED_MEM_HAVE_REP_STRINGS
// The length from which x86-64-v3's _erms fills run rep stosq in this process:
// v3_rep_stos_from of the processor's last-level cache, set as the library loads (kernels.cpp),
// and until then kRepStosFrom. Written once before main; only the tests set it again.
extern size_t v3_rep_stos_from_in_use __attribute__((__visibility__("hidden")));

// The length from which the _erms fills of the level with chunks of C bytes run rep stosq.
template <size_t C>
CHECKED_MEM_INLINE size_t rep_stos_from()
{
    if constexpr (C == kV3Chunk)
        return v3_rep_stos_from_in_use;
    else
        return kRepStosFrom;
}
#endif

// The byte pattern of an element value, repeated to 32 bits.
template <typename T>
constexpr uint32_t pattern_of(T value)
{
    static_assert(sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4);
    return uint32_t{value} * (0xFFFFFFFFu / static_cast<uint32_t>((uint64_t{1} << (8 * sizeof(T))) - 1));
}

// The kernels of the level with chunks of C bytes, one template per operation over the element
// type; Erms chooses the string instructions for long runs (the _erms variants). The byte
// entries are the element entries for bytes.
template <size_t C, bool Erms>
struct VectorLevel {
    // The fills' size classes reach 8C with 32-byte chunks (x86-64-v3), 4C with 64-byte ones:
    // on x86-64-v3 the classes' eight stores beat the aligned loop from 4C (an AMD Zen 3: random
    // sizes of 1-256 B 1.2-1.6 times as fast, 256 B 1.1-1.25), as glibc's own fill does; the
    // 4C of x86-64-v4 is what its machine was measured with.
    static constexpr size_t kFillTop = C == kV3Chunk ? 4 : 2;
    // The copies' and moves' size classes reach 16C (512 B) with 32-byte chunks, 8C with 64-byte
    // ones. On an AMD Zen 3 (x86-64-v3), eight chunks at each end in place of the loop ran
    // aligned copies of 300 to 512 B at 1.3 times glibc's speed in place of 1.0-1.15, moves
    // between ranges apart at 512 B at 1.2-1.3 in place of 0.7-1.1, and random sizes of 1-512 B
    // 7 to 15% faster, while misaligned copies of 512 B, whose 32 chunks then each split a
    // line, fell from 1.0-1.25 to 0.9-1.1 (the kernels timed beside glibc in one process, GCC
    // and clang). The sixteen chunks fill the sixteen vector registers of AVX2, no more.
    static constexpr size_t kCopyTop = C == kV3Chunk ? 8 : 4;
    // Longer fills of x86-64-v3 run head_loop_tail aligned to dest's chunks: a 32-byte store at
    // a chunk boundary never splits a line, and the loop, phased so that an aligned dest stores
    // no byte twice, starts up to 32 bytes sooner than from a line boundary. On an AMD Zen 3,
    // timed beside glibc's memset in one process (GCC and clang): against the copies' loop with
    // its line of lead, aligned 512 B to 2 KiB ran at 0.97-1.00 times memset's speed in place
    // of 0.89-0.97, misaligned (+11) at 1.00 in place of 1.04-1.12, random sizes of 1-1024 and
    // 1-2048 B at 0.96-1.00 in place of 0.86-0.88; against the same loop aligned to lines, 600 B
    // at +63 at 0.98-0.99 in place of 0.81, 1000 B at +32 at 1.01 in place of 0.88-0.90, random
    // sizes of 1-1024 B 3 to 7% faster (the worst case: GCC's aligned 300 B, 1.02 to 0.96). Its
    // loop is never unrolled: unrolled from kUnrolledFrom it filled 4 to 64 KiB no faster
    // (within 5%), and clang's fills of 300 to 768 B, whose short loop then ended in a jump, ran
    // 20% slower.
    // x86-64-v4 keeps loop_and_tail_up, which its machine was measured with.

    template <typename T>
    static CHECKED_MEM_INLINE void set(T *d, uint32_t len, T value)
    {
        const FillOp<sizeof(T)> op{reinterpret_cast<uint8_t *>(d), pattern_of(value)};
        const size_t n = size_t{len} * sizeof(T);
        if (by_size_class<C, kFillTop>(op, n))
            return;
#if CHECKED_MEM_HAVE_REP_STRINGS
        if constexpr (Erms) {
            if (n >= rep_stos_from<C>()) {
                rep_fill<C, kLine>(op, n);
                return;
            }
        }
#endif
        if constexpr (C == kV3Chunk)
            head_loop_tail<C, C>(op, n);
        else
            loop_and_tail_up<C, kLine>(op, n, true, unrolled<C>(n));
    }

    // A move: upward unless dest lies above src within the source range. A long move onto itself
    // changes nothing and returns at once, as glibc's memmove does (a loop over 8 KiB there ran
    // at a fourteenth of its speed); the test costs the downward path one comparison.
    template <typename T>
    static CHECKED_MEM_INLINE void move(T *d, const T *s, uint32_t len)
    {
        const CopyOp op{reinterpret_cast<uint8_t *>(d), reinterpret_cast<const uint8_t *>(s)};
        const size_t n = size_t{len} * sizeof(T);
        if (by_size_class<C, kCopyTop>(op, n))
            return;
        if (reinterpret_cast<uintptr_t>(d) - reinterpret_cast<uintptr_t>(s) >= n)
            copy_up_long<C, Erms, false>(op, n);
        else if (d != s)
            copy_down_long<C>(op, n);
    }

    // A copy between ranges apart: always upward, no direction test.
    template <typename T>
    static CHECKED_MEM_INLINE void copy(T *d, const T *s, uint32_t len)
    {
        const CopyOp op{reinterpret_cast<uint8_t *>(d), reinterpret_cast<const uint8_t *>(s)};
        const size_t n = size_t{len} * sizeof(T);
        if (!by_size_class<C, kCopyTop>(op, n))
            copy_up_long<C, Erms, true>(op, n);
    }

    static CHECKED_MEM_INLINE void set_bytes(uint8_t *d, uint32_t len, uint8_t value)
    {
        set(d, len, value);
    }
    static CHECKED_MEM_INLINE void move_bytes(uint8_t *d, const uint8_t *s, uint32_t len)
    {
        move(d, s, len);
    }
    static CHECKED_MEM_INLINE void copy_bytes(uint8_t *d, const uint8_t *s, uint32_t len)
    {
        copy(d, s, len);
    }
};

} // namespace checked_mem::detail

#endif // CHECKED_MEM_DETAIL_VECTOR_KERNELS_H

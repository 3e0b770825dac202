// The constant-time compare behind memcmp_s, memcmp16_s and memcmp32_s: the sign of the first
// differing element of two arrays, read in full, with no branch or address that depends on
// their contents. Internal: not installed.
//
// Every path reads every element once or more and branches only on the length: which path
// runs, how many blocks its loop takes and where its overlapping last block lies are all
// functions of n. Lane masks are combined with AND, OR, shifts and subtraction alone, so
// nothing the processor does depends on which element differs (docs/kernels.md).
#ifndef CHECKED_MEM_DETAIL_COMPARE_H
#define CHECKED_MEM_DETAIL_COMPARE_H

#include "blocks.h"
#include "cpu_level.h"
#include "platform.h"

#include <stddef.h>
#include <stdint.h>

#if defined(__x86_64__) && defined(__GNUC__) && defined(__SSE2__)
#include <immintrin.h>
#define CHECKED_MEM_COMPARE_VECTORS 1
#endif

namespace checked_mem::detail {

// -1, 0 or 1 as the first of the n elements of a that differs from b's is smaller, none differs,
// or it is larger, compared as unsigned values. Every element is read; the result is built
// with masks, so the only branch is the loop's, on n.
//
// Per element: x - y and y - x, taken in 64 bits of values below 2^32, have their top bit set
// exactly when x < y and x > y. `open` is all ones until the first difference and 0 after it,
// so only that difference's sign reaches the result.
template <typename T>
CHECKED_MEM_INLINE int compare_scalar(const T *a, const T *b, uint32_t n)
{
    static_assert(sizeof(T) <= 4, "elements of up to 32 bits");
    uint64_t result = 0;
    uint64_t open = ~uint64_t{0};
    for (uint32_t i = 0; i < n; ++i) {
        const uint64_t x = a[i], y = b[i];
        const uint64_t below = (x - y) >> 63, above = (y - x) >> 63;
        const uint64_t differs = 0 - (below | above);
        result |= (above - below) & open;
        open &= ~differs;
    }
    return static_cast<int>(static_cast<int64_t>(result));
}

// 1 where x is not 0, else 0, without a branch.
CHECKED_MEM_INLINE uint64_t nonzero(uint64_t x)
{
    return (x | (0 - x)) >> 63;
}

#if CHECKED_MEM_COMPARE_VECTORS

// The lanes' helpers take and return vectors, which the compilers warn about in code not
// compiled for a vector level (and GCC's x86 builtins return them too); they are always inlined
// into code of the level, where no call passes a vector, so the ABI question never arises. The
// warning comes where the templates are instantiated, at the end of the library's source file
// that includes this internal header, so it stays off from here on.
#pragma GCC diagnostic ignored "-Wpsabi"

// x where c is not 0, else y: a test and a conditional move, whose time depends on neither
// operand (the compiler may branch on a `?:`, so the move is written as the instruction).
CHECKED_MEM_INLINE uint64_t pick(uint64_t c, uint64_t x, uint64_t y)
{
    __asm__("test %1, %1\n\tcmovnz %2, %0" : "+r"(y) : "r"(c), "r"(x) : "cc");
    return y;
}

// The bits of mask m, one per byte (its top bit), in memory order: pmovmskb (vpmovb2m for 64
// bytes). Written over the library's own vector types (blocks.h), as the other kernels are, so
// that it compiles into whichever level's code inlines it. clang takes a builtin only in a
// function compiled for its level, so its wider forms are such functions, which it inlines into
// the code of the level that calls them (only x86-64-v3's and v4's do); GCC checks the function
// it lands in.
#if defined(__clang__)
__attribute__((target("avx2"))) inline uint64_t byte_mask_avx2(const chunk<32> &m)
{
    return static_cast<uint32_t>(_mm256_movemask_epi8(reinterpret_cast<const __m256i &>(m)));
}
__attribute__((target("avx512f,avx512bw"))) inline uint64_t byte_mask_avx512(const chunk<64> &m)
{
    return _mm512_movepi8_mask(reinterpret_cast<const __m512i &>(m));
}
#endif

template <size_t N>
CHECKED_MEM_INLINE uint64_t byte_mask(const chunk<N> &m)
{
#if defined(__clang__)
    if constexpr (N == 16)
        return static_cast<uint32_t>(_mm_movemask_epi8(reinterpret_cast<const __m128i &>(m)));
    else if constexpr (N == 32)
        return byte_mask_avx2(m);
    else
        return byte_mask_avx512(m);
#else
    static_assert(N == 16 || N == 32, "GCC compares on 16- and 32-byte vectors (see compare_kernel)");
    if constexpr (N == 16)
        return static_cast<uint32_t>(__builtin_ia32_pmovmskb128((__v16qi)m));
    else
        return static_cast<uint32_t>(__builtin_ia32_pmovmskb256((__v32qi)m));
#endif
}

// The lanes of N-byte vectors of elements T: N = 16 on every x86-64 processor (SSE2), 32 on
// x86-64-v3 (AVX2), 64 on x86-64-v4 (AVX-512BW). A block is one vector; its equality mask has one
// bit per byte, in memory order, the bits of an element all alike. The state holds in each lane
// a value that is not 0 exactly where, at the last block that differed in that lane, a's
// element was below b's. Avx512 says that the code is compiled for AVX-512 (GCC's x86-64-v4 runs
// 32-byte lanes): see blend.
template <typename T, size_t N, bool Avx512 = false>
struct Lanes {
    static constexpr size_t bytes = N;
    static constexpr unsigned bits = N;
    typedef T vec __attribute__((__vector_size__(N)));
    typedef T unaligned __attribute__((__vector_size__(N), __may_alias__, __aligned__(1)));
    typedef vec state;

    static CHECKED_MEM_INLINE vec load(const T *p)
    {
        return *reinterpret_cast<const unaligned *>(p);
    }

    // Not 0 exactly where x < y: the saturated y - x where the level has it for the width (GCC),
    // else max(x, y) - x.
    static CHECKED_MEM_INLINE vec below(const vec &x, const vec &y)
    {
#if !defined(__clang__)
        if constexpr (sizeof(T) == 1 && N == 16)
            return (vec)__builtin_ia32_psubusb128((__v16qi)y, (__v16qi)x);
        else if constexpr (sizeof(T) == 2 && N == 16)
            return (vec)__builtin_ia32_psubusw128((__v8hi)y, (__v8hi)x);
        else if constexpr (sizeof(T) == 1 && N == 32)
            return (vec)__builtin_ia32_psubusb256((__v32qi)y, (__v32qi)x);
        else if constexpr (sizeof(T) == 2 && N == 32)
            return (vec)__builtin_ia32_psubusw256((__v16hi)y, (__v16hi)x);
#endif
        return (x > y ? x : y) - x;
    }

    typedef decltype(vec{} == vec{}) lanes_equal; // all ones in a lane where equal

    // Reads one block at a and b: in each lane whether they are equal (eq) and whether a's
    // element is below b's (lt, 0 where they are equal).
    static CHECKED_MEM_INLINE void read_lanes(const T *a, const T *b, lanes_equal &eq, state &lt)
    {
        vec x = load(a), y = load(b);
        // Held in registers: without this GCC reads each block twice, once per instruction
        // that uses it as a memory operand, and the loads bound the loop. (clang reads each
        // once, and takes no vector wider than the function's level in an operand.)
#if !defined(__clang__)
        __asm__("" : "+x"(x), "+x"(y));
#endif
        eq = x == y;
        lt = below(x, y);
    }

    // As read_lanes, and returns the equality mask.
    static CHECKED_MEM_INLINE uint64_t read(const T *a, const T *b, lanes_equal &eq, state &lt)
    {
        read_lanes(a, b, eq, lt);
        return mask(eq);
    }

    // The top bits of m's lanes, one per byte in memory order.
    static CHECKED_MEM_INLINE uint64_t mask(const lanes_equal &m)
    {
        return byte_mask<N>((chunk<N>)m);
    }

    // In each lane: high where eq, else low. One blend where the level has it (AVX2 and up);
    // SSE2's AND and OR hold since low is 0 where eq.
    static CHECKED_MEM_INLINE state select(const lanes_equal &eq, const state &high,
                                           const state &low)
    {
        if constexpr (N == 16)
            return (high & (vec)eq) | low;
        else
            return blend(eq, high, low);
    }

    // In each lane: high where m is all ones, else low (m all ones or 0 in each lane). GCC's
    // vector `?:` tests m against 0, with two compares where m is not itself a compare's
    // result; its builtin is the one blend. With AVX-512, GCC 12 folds that builtin, and `?:`,
    // on bytes into a mask-register select that it builds one byte at a time (two extracts and
    // a compare a byte, 25 times slower than the compare it sits in), so there the blend is
    // written as the instruction (its VEX form, on the sixteen registers that "x" names).
    // Elsewhere the builtin, which GCC can schedule, ran about 5% faster from 2 to 16 KiB.
    template <typename V>
    static CHECKED_MEM_INLINE V blend(const lanes_equal &m, const V &high, const V &low)
    {
#if !defined(__clang__)
        if constexpr (N == 32 && Avx512) {
            chunk<N> r;
            __asm__("vpblendvb %3, %2, %1, %0"
                    : "=x"(r)
                    : "x"((chunk<N>)low), "x"((chunk<N>)high), "x"((chunk<N>)m));
            return (V)r;
        } else if constexpr (N == 32) {
            return (V)__builtin_ia32_pblendvb256((__v32qi)low, (__v32qi)high, (__v32qi)m);
        }
#endif
        return m ? high : low;
    }

    // The lanes of s that say "below", as a mask laid out as read's.
    static CHECKED_MEM_INLINE uint64_t below(const state &s)
    {
        return ~byte_mask<N>((chunk<N>)(s == vec{})) & (~uint64_t{0} >> (64 - N));
    }
};


// Merges each range of 2 * Width of the B blocks' lanes into its first, the higher half into the
// lower, and so on up to the whole (see compare_group).
template <typename L, unsigned Width, unsigned B>
CHECKED_MEM_INLINE void merge_blocks(typename L::lanes_equal (&equal)[B],
                                     typename L::state (&lt)[B])
{
    if constexpr (Width < B) {
        for (unsigned i = 0; i < B; i += 2 * Width) {
            lt[i] = L::select(equal[i], lt[i + Width], lt[i]);
            equal[i] &= equal[i + Width];
        }
        merge_blocks<L, 2 * Width>(equal, lt);
    }
}

// One group of W words of M blocks each from a and b; word w of the group's equality mask holds
// blocks w * M to w * M + M - 1. The blocks' lanes are merged pairwise, the higher half of a
// range into the lower: equal where both halves are, and the "below" value of the lower half
// where it differs, else that of the higher; so the merged "below" is that of the lowest block
// that differs in the lane. The state then takes it in each lane where the group differs, so
// that in each lane the lowest group that differs is the last to set it. (Merging first keeps
// the state's chain from group to group at one step.) `first` becomes the group's inequality
// mask if any of its elements differ, and otherwise keeps its value. (Two words a group halve
// the scalar work of that test per byte.)
template <typename L, unsigned M, unsigned W, bool Initial, typename T>
CHECKED_MEM_INLINE void compare_group(typename L::state &s, uint64_t (&first)[W], const T *a,
                                      const T *b)
{
    constexpr unsigned B = W * M; // blocks
    constexpr size_t block = L::bytes / sizeof(T);
    // The mask bits that no block of a word fills are set: "equal".
    constexpr uint64_t unused = M * L::bits == 64 ? 0 : ~uint64_t{0} << (M * L::bits);
    uint64_t eq[W];
    typename L::lanes_equal equal[B];
    typename L::state lt[B];
    for (unsigned w = 0; w < W; ++w) {
        eq[w] = unused;
        for (unsigned k = 0; k < M; ++k) {
            const unsigned i = w * M + k;
            eq[w] |= L::read(a + i * block, b + i * block, equal[i], lt[i]) << (k * L::bits);
        }
    }
    merge_blocks<L, 1, B>(equal, lt);
    uint64_t differ = 0;
    for (unsigned w = 0; w < W; ++w)
        differ |= ~eq[w];
    if constexpr (Initial) {
        // The group read first: the state is its "below" (0 in its equal lanes) and `first`
        // its inequality mask (0 where it has none), as selecting against the empty ones gives.
        s = lt[0];
        for (unsigned w = 0; w < W; ++w)
            first[w] = ~eq[w];
    } else {
        s = L::select(equal[0], s, lt[0]);
        for (unsigned w = 0; w < W; ++w)
            first[w] = pick(differ, ~eq[w], first[w]);
    }
}

// The compare of n elements (n * sizeof(T) >= W * M * L::bytes), in groups of W words of M
// blocks of L::bytes, whose equality masks make one 64-bit word (M * L::bits <= 64).
//
// The groups run from the end downward: first the last group of the range (which may overlap
// the groups before it), then the whole groups from the one below it down to the first. For
// each group, `first` becomes its inequality mask if any of its elements differ, and otherwise
// keeps what it had; so at the end it is the inequality mask of the lowest group that differs,
// and its lowest bit is the range's first difference, in lane j of some block. In every lane the
// state holds the sign of the lane's lowest difference; lane j's lowest one is that first
// difference, since no element below it differs. So the result is that lane's sign.
//
// An overlapping last group reads some elements twice and changes nothing: a lane that differs
// there differs in the group below at the same place, which runs later and so decides.
template <typename L, unsigned M, unsigned W, typename T>
CHECKED_MEM_INLINE int compare_groups(const T *a, const T *b, size_t n)
{
    static_assert(M * L::bits <= 64, "a word's masks fit 64 bits");
    constexpr size_t group = W * M * (L::bytes / sizeof(T)); // elements in a group

    typename L::state s;
    uint64_t first[W];
    compare_group<L, M, W, true>(s, first, a + (n - group), b + (n - group));
    for (size_t g = (n - 1) / group; g-- != 0;)
        compare_group<L, M, W, false>(s, first, a + g * group, b + g * group);

    // The lowest word of the group's mask that has a bit (the top one if none has), and its
    // lowest bit folded onto one block's lanes.
    uint64_t low = first[W - 1];
    for (unsigned w = W - 1; w-- != 0;)
        low = pick(first[w], first[w], low);
    // The one bit of `lowest` lands in the top block's place of the product, which adds the
    // word's blocks together: no two of them have a bit, so nothing carries.
    const uint64_t lowest = low & (0 - low);
    uint64_t blocks = ~uint64_t{0} / (~uint64_t{0} >> (64 - L::bits)); // 1 a block
    __asm__("" : "+r"(blocks)); // one multiplication, not GCC's shifts and additions
    const uint64_t lane = lowest * blocks >> ((M - 1) * L::bits);
    const uint64_t below = nonzero(lane & L::below(s));
    return static_cast<int>(nonzero(low)) - 2 * static_cast<int>(below);
}

// The 2^D blocks from a and b, merged pairwise into one node: eq is all ones in a lane where
// every block is equal there; lt is the "below" value of the lowest block that differs in the
// lane; and index[0..D-1] hold the bits of that block's number (index[D - 1] the top one), each
// all ones or all zeros in a lane, every bit all ones where no block differs. Merging the higher
// half into the lower: the top bit is the lower half's eq (its lanes that do not differ look to
// the higher half), and the lower bits, like lt, are the higher half's where the lower's eq is
// set, else the lower's own.
template <typename L, unsigned D, typename T>
CHECKED_MEM_INLINE void read_tree(const T *a, const T *b, typename L::lanes_equal &eq,
                                  typename L::state &lt, typename L::lanes_equal (&index)[3])
{
    static_assert(D <= 3, "up to 8 blocks a node");
    if constexpr (D == 0) {
        L::read_lanes(a, b, eq, lt);
    } else {
        constexpr size_t half = (size_t{1} << (D - 1)) * (L::bytes / sizeof(T));
        typename L::lanes_equal eq_high, index_high[3];
        typename L::state lt_high;
        read_tree<L, D - 1>(a, b, eq, lt, index);
        read_tree<L, D - 1>(a + half, b + half, eq_high, lt_high, index_high);
        for (unsigned i = 0; i + 1 < D; ++i)
            index[i] = L::blend(eq, index_high[i], index[i]);
        index[D - 1] = eq;
        lt = L::blend(eq, lt_high, lt);
        eq &= eq_high;
    }
}

// One group of 2^D blocks from a and b into the state, `block` and `first` (compare_trees).
template <typename L, unsigned D, bool Initial, typename T>
CHECKED_MEM_INLINE void compare_tree_group(typename L::state &s,
                                           typename L::lanes_equal (&block)[3], uint64_t &first,
                                           const T *a, const T *b)
{
    constexpr uint64_t lanes = ~uint64_t{0} >> (64 - L::bits); // a mask's bits
    typename L::lanes_equal eq, index[3];
    typename L::state lt;
    read_tree<L, D>(a, b, eq, lt, index);
    const uint64_t differ = L::mask(eq) ^ lanes; // the lanes that differ
    if constexpr (Initial) {
        // The group read first: its own state (0 in its equal lanes), block numbers and mask.
        // The numbers of its equal lanes are never read: only lanes of `first` are.
        s = lt;
        for (unsigned i = 0; i < D; ++i)
            block[i] = index[i];
        first = differ;
    } else {
        s = L::blend(eq, s, lt);
        for (unsigned i = 0; i < D; ++i)
            block[i] = L::blend(eq, block[i], index[i]);
        first = pick(differ, differ, first);
    }
}

// The compare of n elements (n * sizeof(T) >= 2^D * L::bytes) in groups of 2^D blocks, for
// lanes whose state is a vector.
//
// The groups run from the end downward, as in compare_groups: first the last group (which may
// overlap the one below it), then each whole group down to the first. Each group is merged into
// one node (read_tree). In each lane where the group differs, the state takes the node's lt and
// `block` its index bits; `first` becomes the mask of the group's lanes that differ if any do,
// and otherwise keeps its value. At the end `first` holds the lanes that differ in the lowest
// group that differs, G; no element below G differs, so in each of these lanes the state and
// `block` describe its lowest difference, which lies in G. The range's first difference is the
// one of these with the lowest block number and, among those, the lowest lane: the block
// number's bits narrow `first` from the top bit down, each to the lanes where it is 0 if any
// such lane remains; the lowest lane left is the first difference, and its state its sign.
//
// One mask a group and a few scalar steps, in place of one mask a block: the work per block is
// its compare, its "below" and the merges.
template <typename L, unsigned D, typename T>
CHECKED_MEM_INLINE int compare_trees(const T *a, const T *b, size_t n)
{
    constexpr size_t group = (size_t{1} << D) * (L::bytes / sizeof(T)); // elements in a group
    typename L::state s;
    typename L::lanes_equal block[3];
    uint64_t first;
    compare_tree_group<L, D, true>(s, block, first, a + (n - group), b + (n - group));
    for (size_t g = (n - 1) / group; g-- != 0;)
        compare_tree_group<L, D, false>(s, block, first, a + g * group, b + g * group);

    uint64_t left = first;
    for (unsigned i = D; i-- != 0;) {
        const uint64_t lower = left & ~L::mask(block[i]);
        left = pick(lower, lower, left);
    }
    const uint64_t below = nonzero(left & (0 - left) & L::below(s));
    return static_cast<int>(nonzero(first)) - 2 * static_cast<int>(below);
}

// The compare on vectors of Bytes bytes and, for ranges shorter than one group of them, on the
// narrower ones beneath (the narrower widths are instructions of every level that has the
// wider), and on elements alone below 16 bytes. Each choice depends on n only.
template <size_t Bytes, bool Avx512, typename T>
CHECKED_MEM_INLINE int compare_vectors(const T *a, const T *b, uint32_t n)
{
    using L = Lanes<T, Bytes, Avx512>;
    constexpr unsigned M = 64 / L::bits;
    const size_t bytes = size_t{n} * sizeof(T);
    // From 8 blocks of 32 bytes or more, groups of 4 blocks merged into one node a group (AVX2,
    // and clang's AVX-512); SSE2's lanes take two instructions a merge in place of AVX2's one
    // blend, and keep their masks a block.
    if constexpr (Bytes >= 32) {
        if (bytes >= 8 * 32)
            return compare_trees<L, 2>(a, b, n);
    }
    // Two words a group below 256 bytes (with SSE2, whose sixteen registers hold one word's
    // blocks in a loop, only there: one or two groups, the state of one taken as it is).
    if (bytes >= 2 * M * L::bytes && bytes < 512)
        return compare_groups<L, M, 2>(a, b, n);
    if (bytes >= M * L::bytes)
        return compare_groups<L, M, 1>(a, b, n);
    if constexpr (M > 1) {
        if (bytes >= L::bytes)
            return compare_groups<L, 1, 1>(a, b, n);
    }
    if constexpr (Bytes > 16)
        return compare_vectors<Bytes / 2, Avx512>(a, b, n);
    else
        return compare_scalar(a, b, n);
}

#endif // CHECKED_MEM_COMPARE_VECTORS

// The compare of variant V, for elements of type T: x86-64-v4's on 64-byte vectors (clang) or
// 32-byte ones (GCC), x86-64-v3's on 32-byte ones, the portable level's on SSE2's 16-byte ones
// on x86-64 (which every x86-64 processor has) and element by element elsewhere. The string
// instructions play no part, so a level's two variants share their compare.
//
// GCC 12 builds x86-64-v4's 64-byte compares on mask registers, and with the alignment check
// (-fsanitize=alignment, as the tests build each level) it computed a wrong result from them:
// "equal" for 128 and 255 differing 32-bit elements. A compare that can say "equal" of two
// different MACs is the worst fault this function can have, so GCC's x86-64-v4 runs the 32-byte
// kernel (its blends written as the instruction, see Lanes::blend), which on an AMD Zen 5 runs
// within a tenth of the 64-byte one's speed.
template <Variant V, typename T>
CHECKED_MEM_INLINE int compare_kernel(const T *a, const T *b, uint32_t n)
{
#if CHECKED_MEM_COMPARE_VECTORS
#if defined(__clang__)
    constexpr size_t v4_bytes = 64;
#else
    constexpr size_t v4_bytes = 32;
#endif
    if constexpr (level_of(V) == Level::v4)
        return compare_vectors<v4_bytes, true>(a, b, n);
    else if constexpr (level_of(V) == Level::v3)
        return compare_vectors<32, false>(a, b, n);
    else
        return compare_vectors<16, false>(a, b, n);
#else
    return compare_scalar(a, b, n);
#endif
}

} // namespace checked_mem::detail

#endif // CHECKED_MEM_DETAIL_COMPARE_H

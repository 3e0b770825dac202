// Unchecked fill and move primitives. They trust their arguments completely.
//
// Byte primitives: an alignment lead of single bytes, aligned 32-bit words, a byte tail.
// Every word access is aligned and goes through a word type that may alias any object.
//
// Element primitives: one access per element, no alignment step, blocks of 16 elements as
// one unrolled run and the last 1 to 15 through a fall-through switch.
//
// Speed comes from the compiler: the loops are written so that it can vectorise them, and each
// primitive's kernel is compiled for several x86-64 levels, the best of which the loader picks
// once per process (target_clones). The public functions stay plain, so that they link from any
// translation unit and any compiler.

#include <checked_mem/checked_mem.h>

#include <stddef.h>
#include <stdint.h>

#if defined(__x86_64__) && defined(__linux__) && defined(__GNUC__) &&                            \
    !defined(CHECKED_MEM_NO_TARGET_CLONES)
#define CHECKED_MEM_KERNEL                                                                        \
    __attribute__((target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default")))
#else
#define CHECKED_MEM_KERNEL
#endif

#define CHECKED_MEM_INLINE inline __attribute__((always_inline))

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

// One kernel per primitive, each compiled for every x86-64 level above.

CHECKED_MEM_KERNEL void set_bytes(uint8_t *d, uint32_t len, uint8_t value)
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

CHECKED_MEM_KERNEL void move_bytes_either_way(uint8_t *d, const uint8_t *s, uint32_t len)
{
    if (reinterpret_cast<uintptr_t>(d) < reinterpret_cast<uintptr_t>(s))
        move_bytes<true>(d, s, len);
    else
        move_bytes<false>(d + len, s + len, len);
}

CHECKED_MEM_KERNEL void set16(uint16_t *d, uint32_t len, uint16_t value)
{
    fill_elements(d, len, value);
}

CHECKED_MEM_KERNEL void set32(uint32_t *d, uint32_t len, uint32_t value)
{
    fill_elements(d, len, value);
}

CHECKED_MEM_KERNEL void move8(uint8_t *d, const uint8_t *s, uint32_t len)
{
    move_elements(d, s, len);
}

CHECKED_MEM_KERNEL void move16(uint16_t *d, const uint16_t *s, uint32_t len)
{
    move_elements(d, s, len);
}

CHECKED_MEM_KERNEL void move32(uint32_t *d, const uint32_t *s, uint32_t len)
{
    move_elements(d, s, len);
}

} // namespace

extern "C" void mem_prim_set(void *dest, uint32_t len, uint8_t value)
{
    set_bytes(static_cast<uint8_t *>(dest), len, value);
}

extern "C" void mem_prim_move(void *dest, const void *src, uint32_t len)
{
    move_bytes_either_way(static_cast<uint8_t *>(dest), static_cast<const uint8_t *>(src), len);
}

extern "C" void mem_prim_set16(uint16_t *dest, uint32_t len, uint16_t value)
{
    set16(dest, len, value);
}

extern "C" void mem_prim_set32(uint32_t *dest, uint32_t len, uint32_t value)
{
    set32(dest, len, value);
}

extern "C" void mem_prim_move8(uint8_t *dest, const uint8_t *src, uint32_t len)
{
    move8(dest, src, len);
}

extern "C" void mem_prim_move16(uint16_t *dest, const uint16_t *src, uint32_t len)
{
    move16(dest, src, len);
}

extern "C" void mem_prim_move32(uint32_t *dest, const uint32_t *src, uint32_t len)
{
    move32(dest, src, len);
}

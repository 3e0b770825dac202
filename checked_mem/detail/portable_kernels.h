// The portable kernels, for any target: plain C++ whose loops the compiler may vectorise.
// Internal: not installed.
//
// Byte primitives (set_bytes, move_bytes, copy_bytes): a lead of single bytes to a word
// boundary, aligned 32-bit words, a byte tail; words only where dest and src share their
// residue modulo 4, so every word access is aligned. Element primitives (set, move, copy): one
// access per element, no alignment step, blocks of 16 elements and the last 1 to 15 through a
// fall-through switch, so the loop test runs once per block.
//
// A move runs upward when dest lies below src, else downward from the ends, and each step reads
// its source before it writes, so every element written lies on the far side of every source
// element still to be read: a move equals a copy through a temporary buffer, and so does any
// chunked order of the same steps, which lets the compiler vectorise the loops without a
// runtime overlap check.
#ifndef CHECKED_MEM_DETAIL_PORTABLE_KERNELS_H
#define CHECKED_MEM_DETAIL_PORTABLE_KERNELS_H

#include "platform.h"

#include <stddef.h>
#include <stdint.h>

// The next loop may be vectorised without a runtime overlap check (see above). The block loop
// takes the hint from GCC only: clang vectorises within each block and adds no check around it.
#if defined(__clang__)
#define CHECKED_MEM_VECTORISE_FREELY _Pragma("clang loop vectorize(assume_safety)")
#define CHECKED_MEM_BLOCKS_VECTORISE_FREELY
#else
#define CHECKED_MEM_VECTORISE_FREELY _Pragma("GCC ivdep")
#define CHECKED_MEM_BLOCKS_VECTORISE_FREELY _Pragma("GCC ivdep")
#endif

namespace checked_mem::detail::portable {

// The word of the byte primitives, which may alias any object.
typedef uint32_t __attribute__((__may_alias__)) word_t;

constexpr uintptr_t kWordMask = sizeof(word_t) - 1;

// Does n steps: while more than 15 remain, block() does 16 at once; the last 1 to 15 are single
// step()s, entered at the case that leaves exactly that many.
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

// One step of a copy. Upward the pointers address the next element; downward they point one
// past it.
template <bool Up, typename T>
CHECKED_MEM_INLINE void step(T *&d, const T *&s)
{
    if constexpr (Up)
        *d++ = *s++;
    else
        *--d = *--s;
}

// Sixteen steps as one block: all 16 reads before the first write, so vector loads and stores
// may carry it.
template <bool Up, typename T>
CHECKED_MEM_INLINE void block16(T *&d, const T *&s)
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

// n steps as one loop, which the compiler may vectorise.
template <bool Up, typename T>
CHECKED_MEM_INLINE void steps(T *&d, const T *&s, uint32_t n)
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

// The 0 to 3 steps of a lead or a tail, without a loop for the compiler to vectorise.
template <bool Up, typename T>
CHECKED_MEM_INLINE void few_steps(T *&d, const T *&s, uint32_t n)
{
    switch (n) {
    case 3: step<Up>(d, s); [[fallthrough]];
    case 2: step<Up>(d, s); [[fallthrough]];
    case 1: step<Up>(d, s); [[fallthrough]];
    default: break;
    }
}

// Copies len bytes in one direction, from d and s where the copy starts (the ends, downward),
// so alignment is decided on the start or the end addresses.
template <bool Up>
CHECKED_MEM_INLINE void copy_bytes_toward(uint8_t *d, const uint8_t *s, uint32_t len)
{
    const uintptr_t da = reinterpret_cast<uintptr_t>(d);
    const uintptr_t sa = reinterpret_cast<uintptr_t>(s);
    if (((da | sa) & kWordMask) != 0) {
        if (((da ^ sa) & kWordMask) != 0 || len <= sizeof(word_t)) {
            steps<Up>(d, s, len);
            return;
        }
        // Same residue, not aligned, len > 4: a lead of 1 to 3 bytes aligns both.
        const uint32_t lead =
            static_cast<uint32_t>(Up ? sizeof(word_t) - (sa & kWordMask) : sa & kWordMask);
        len -= lead;
        few_steps<Up>(d, s, lead);
    }
    word_t *dw = reinterpret_cast<word_t *>(d);
    const word_t *sw = reinterpret_cast<const word_t *>(s);
    steps<Up>(dw, sw, len / sizeof(word_t));
    d = reinterpret_cast<uint8_t *>(dw);
    s = reinterpret_cast<const uint8_t *>(sw);
    few_steps<Up>(d, s, len % sizeof(word_t));
}

// Fills len elements upward from d.
template <typename T>
CHECKED_MEM_INLINE void fill(T *d, uint32_t len, T value)
{
    unrolled16(
        len,
        [&] {
            for (int i = 0; i < 16; ++i)
                d[i] = value;
            d += 16;
        },
        [&] { *d++ = value; });
}

template <bool Up, typename T>
CHECKED_MEM_INLINE void copy_elements_toward(T *d, const T *s, uint32_t len)
{
    unrolled16(len, [&] { block16<Up>(d, s); }, [&] { step<Up>(d, s); });
}

} // namespace checked_mem::detail::portable

namespace checked_mem::detail {

struct PortableLevel {
    static CHECKED_MEM_INLINE void set_bytes(uint8_t *d, uint32_t len, uint8_t value)
    {
        using namespace portable;
        for (; len != 0 && (reinterpret_cast<uintptr_t>(d) & kWordMask) != 0; --len)
            *d++ = value;
        word_t *dw = reinterpret_cast<word_t *>(d);
        fill(dw, len / sizeof(word_t), static_cast<word_t>(value * 0x01010101u));
        d += len & ~kWordMask;
        for (uint32_t tail = len % sizeof(word_t); tail != 0; --tail)
            *d++ = value;
    }

    // A move onto itself changes nothing (as in the vector kernels).
    static CHECKED_MEM_INLINE void move_bytes(uint8_t *d, const uint8_t *s, uint32_t len)
    {
        if (reinterpret_cast<uintptr_t>(d) < reinterpret_cast<uintptr_t>(s))
            portable::copy_bytes_toward<true>(d, s, len);
        else if (d != s)
            portable::copy_bytes_toward<false>(d + len, s + len, len);
    }

    // Between ranges apart, upward is always exact.
    static CHECKED_MEM_INLINE void copy_bytes(uint8_t *d, const uint8_t *s, uint32_t len)
    {
        portable::copy_bytes_toward<true>(d, s, len);
    }

    template <typename T>
    static CHECKED_MEM_INLINE void set(T *d, uint32_t len, T value)
    {
        portable::fill(d, len, value);
    }

    template <typename T>
    static CHECKED_MEM_INLINE void move(T *d, const T *s, uint32_t len)
    {
        if (reinterpret_cast<uintptr_t>(d) < reinterpret_cast<uintptr_t>(s))
            portable::copy_elements_toward<true>(d, s, len);
        else if (d != s)
            portable::copy_elements_toward<false>(d + len, s + len, len);
    }

    template <typename T>
    static CHECKED_MEM_INLINE void copy(T *d, const T *s, uint32_t len)
    {
        portable::copy_elements_toward<true>(d, s, len);
    }
};

} // namespace checked_mem::detail

#endif // CHECKED_MEM_DETAIL_PORTABLE_KERNELS_H

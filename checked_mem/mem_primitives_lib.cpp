// Unchecked fill and move primitives. They trust their arguments completely.
//
// Byte primitives: an alignment lead of single bytes, aligned 32-bit words, a byte tail.
// Every word access is aligned and goes through a word type that may alias any object.
//
// Element primitives: one access per element, no alignment step, blocks of 16 elements as
// one unrolled run and the last 1 to 15 through a fall-through switch.

#include <checked_mem/checked_mem.h>

#include <stdint.h>

namespace {

typedef uint32_t __attribute__((__may_alias__)) word_t;

constexpr uintptr_t kWordMask = sizeof(word_t) - 1;

// Runs step() exactly n times: blocks of 16 as one unrolled run, then the last 1 to 15 by
// entering an unrolled run of stores at the case that leaves exactly that many. The loop test
// runs once per 16 steps.
template <typename Step>
inline __attribute__((always_inline)) void unrolled16(uint32_t n, Step step)
{
    if (n == 0)
        return;
    while (n > 15) {
        step(); step(); step(); step();
        step(); step(); step(); step();
        step(); step(); step(); step();
        step(); step(); step(); step();
        n -= 16;
        if (n == 0)
            return;
    }
    switch (n) {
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

// One step of a copy in the given direction. Upward the pointers address the next element;
// downward they point one past it. The source element is read before the destination is written.
template <bool Up, typename T>
inline __attribute__((always_inline)) void copy_step(T *&d, const T *&s)
{
    if constexpr (Up)
        *d++ = *s++;
    else
        *--d = *--s;
}

// Upward (dest < src) from the lowest bytes, downward (dest >= src) from the ends; d and s are
// where the copy starts, so the alignment is decided on the start or the end addresses. Each
// word written lies on the far side of every source byte not yet read, so overlap is safe.
template <bool Up>
void move_bytes(uint8_t *d, const uint8_t *s, uint32_t len)
{
    const uintptr_t da = reinterpret_cast<uintptr_t>(d);
    const uintptr_t sa = reinterpret_cast<uintptr_t>(s);
    if (((da | sa) & kWordMask) != 0) {
        if (((da ^ sa) & kWordMask) != 0 || len <= sizeof(word_t)) {
            while (len-- != 0)
                copy_step<Up>(d, s);
            return;
        }
        // Same residue, not aligned, len > 4: a lead of 1 to 3 bytes aligns both.
        uint32_t lead = static_cast<uint32_t>(Up ? sizeof(word_t) - (sa & kWordMask) : sa & kWordMask);
        len -= lead;
        while (lead-- != 0)
            copy_step<Up>(d, s);
    }
    uint32_t words = len / sizeof(word_t);
    uint32_t tail = len % sizeof(word_t);
    word_t *dw = reinterpret_cast<word_t *>(d);
    const word_t *sw = reinterpret_cast<const word_t *>(s);
    while (words-- != 0)
        copy_step<Up>(dw, sw);
    d = reinterpret_cast<uint8_t *>(dw);
    s = reinterpret_cast<const uint8_t *>(sw);
    while (tail-- != 0)
        copy_step<Up>(d, s);
}

// Fills len elements upward from dest.
template <typename T>
inline void fill_elements(T *dest, uint32_t len, T value)
{
    unrolled16(len, [&] { *dest++ = value; });
}

// Moves len elements: upward when dest < src, else downward from the ends, so that every
// source element is read before a write could overwrite it.
template <typename T>
inline void move_elements(T *dest, const T *src, uint32_t len)
{
    if (reinterpret_cast<uintptr_t>(dest) < reinterpret_cast<uintptr_t>(src)) {
        unrolled16(len, [&] { copy_step<true>(dest, src); });
    } else {
        dest += len;
        src += len;
        unrolled16(len, [&] { copy_step<false>(dest, src); });
    }
}

} // namespace

extern "C" void mem_prim_set(void *dest, uint32_t len, uint8_t value)
{
    uint8_t *d = static_cast<uint8_t *>(dest);
    while (len != 0 && (reinterpret_cast<uintptr_t>(d) & kWordMask) != 0) {
        *d++ = value;
        --len;
    }
    const word_t pattern = value * 0x01010101u;
    word_t *dw = reinterpret_cast<word_t *>(d);
    unrolled16(len / sizeof(word_t), [&] { *dw++ = pattern; });
    d = reinterpret_cast<uint8_t *>(dw);
    for (uint32_t tail = len % sizeof(word_t); tail != 0; --tail)
        *d++ = value;
}

extern "C" void mem_prim_move(void *dest, const void *src, uint32_t len)
{
    uint8_t *d = static_cast<uint8_t *>(dest);
    const uint8_t *s = static_cast<const uint8_t *>(src);
    if (reinterpret_cast<uintptr_t>(d) < reinterpret_cast<uintptr_t>(s))
        move_bytes<true>(d, s, len);
    else
        move_bytes<false>(d + len, s + len, len);
}

extern "C" void mem_prim_set16(uint16_t *dest, uint32_t len, uint16_t value)
{
    fill_elements(dest, len, value);
}

extern "C" void mem_prim_set32(uint32_t *dest, uint32_t len, uint32_t value)
{
    fill_elements(dest, len, value);
}

extern "C" void mem_prim_move8(uint8_t *dest, const uint8_t *src, uint32_t len)
{
    move_elements(dest, src, len);
}

extern "C" void mem_prim_move16(uint16_t *dest, const uint16_t *src, uint32_t len)
{
    move_elements(dest, src, len);
}

extern "C" void mem_prim_move32(uint32_t *dest, const uint32_t *src, uint32_t len)
{
    move_elements(dest, src, len);
}

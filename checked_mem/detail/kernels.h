// The kernels' entries, behind the primitives and the checked functions; defined in
// kernels.cpp, once per level. Internal: not installed.
//
// Each entry is one symbol, hidden in a shared build, so that the exported primitives and the
// checked functions reach their kernel with a direct call (or jump): never through the PLT
// entry of another exported function. Lengths count elements of the entry's width.
#ifndef CHECKED_MEM_DETAIL_KERNELS_H
#define CHECKED_MEM_DETAIL_KERNELS_H

#include <checked_mem/checked_mem.h>

#include <stdint.h>

#if defined(__GNUC__)
#define CHECKED_MEM_INTERNAL __attribute__((visibility("hidden")))
#else
#define CHECKED_MEM_INTERNAL
#endif

namespace checked_mem::detail {

// Tells the compiler that the memory at p may be read after this point, by code it cannot see.
// Stores to it before this point are therefore never removed as dead, not even when the object
// is dead after the call, the library is inlined into the caller, or the whole program is
// optimised at link time. No instruction is emitted.
inline void keep_stores(const void *p)
{
    __asm__ __volatile__("" : : "r"(p) : "memory");
}

// Every kernel returns MEM_OK, so that a checked function's success path is a tail call, and
// ends in keep_stores on its destination.

// Fills: write value into len elements from d.
CHECKED_MEM_INTERNAL errno_t set_bytes_kernel(uint8_t *d, uint32_t len, uint8_t value);
CHECKED_MEM_INTERNAL errno_t set16_kernel(uint16_t *d, uint32_t len, uint16_t value);
CHECKED_MEM_INTERNAL errno_t set32_kernel(uint32_t *d, uint32_t len, uint32_t value);

// Moves: equal to a copy through a temporary buffer, also when the ranges overlap.
// move_bytes_kernel is mem_prim_move's (at the portable level words where the addresses allow),
// move8_kernel mem_prim_move8's (there byte steps); on the vector levels both are the same code.
CHECKED_MEM_INTERNAL errno_t move_bytes_kernel(uint8_t *d, const uint8_t *s, uint32_t len);
CHECKED_MEM_INTERNAL errno_t move8_kernel(uint8_t *d, const uint8_t *s, uint32_t len);
CHECKED_MEM_INTERNAL errno_t move16_kernel(uint16_t *d, const uint16_t *s, uint32_t len);
CHECKED_MEM_INTERNAL errno_t move32_kernel(uint32_t *d, const uint32_t *s, uint32_t len);

// Copies for ranges that do not overlap, always upward, with no direction choice; the byte
// copy steps as move_bytes_kernel does.
CHECKED_MEM_INTERNAL errno_t copy_bytes_kernel(uint8_t *d, const uint8_t *s, uint32_t len);
CHECKED_MEM_INTERNAL errno_t copy16_kernel(uint16_t *d, const uint16_t *s, uint32_t len);
CHECKED_MEM_INTERNAL errno_t copy32_kernel(uint32_t *d, const uint32_t *s, uint32_t len);

} // namespace checked_mem::detail

#endif // CHECKED_MEM_DETAIL_KERNELS_H

// The constant-time compare behind memcmp_s, memcmp16_s and memcmp32_s: the sign of the first
// differing element of two arrays, read in full, with no branch or address that depends on
// their contents. Internal: not installed.
#ifndef CHECKED_MEM_DETAIL_COMPARE_H
#define CHECKED_MEM_DETAIL_COMPARE_H

#include "cpu_level.h"
#include "platform.h"

#include <stddef.h>
#include <stdint.h>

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

// The compare of variant V, for elements of type T.
template <Variant V, typename T>
CHECKED_MEM_INLINE int compare_kernel(const T *a, const T *b, uint32_t n)
{
    return compare_scalar(a, b, n);
}

} // namespace checked_mem::detail

#endif // CHECKED_MEM_DETAIL_COMPARE_H

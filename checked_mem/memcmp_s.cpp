// memcmp_s: the checked constant-time compare of bytes.

#include "detail/library_source.h"

#include "detail/checked_rules.h"
#include "detail/compare.h"

namespace cm = checked_mem::detail;

CHECKED_MEM_CHECKED_FUNCTION(memcmp_s,
    (const void *dest, rsize_t dmax, const void *src, rsize_t smax, int *diff),
    (dest, dmax, src, smax, diff))
{
    static constexpr auto messages = CHECKED_MEM_COMPARE_MESSAGES("memcmp_s");
    // The void pointers are read as uint8_t, so one element is one byte: dmax and smax pass
    // through unscaled, and the limit is MAX_MEM_BYTES rather than an element count as in
    // memcmp16_s.
    return cm::checked_compare<uint8_t, MAX_MEM_BYTES, cm::compare_kernel<V, uint8_t>>(
        static_cast<const uint8_t *>(dest), dmax, static_cast<const uint8_t *>(src), smax, diff,
        messages);
}

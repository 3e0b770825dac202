// memcmp32_s: the checked constant-time compare of 32-bit elements; dmax and smax count
// elements.

#include "detail/library_source.h"

#include "detail/checked_rules.h"
#include "detail/compare.h"

namespace cm = checked_mem::detail;

CHECKED_MEM_CHECKED_FUNCTION(memcmp32_s,
    (const uint32_t *dest, rsize_t dmax, const uint32_t *src, rsize_t smax, int *diff),
    (dest, dmax, src, smax, diff))
{
    static constexpr auto messages = CHECKED_MEM_COMPARE_MESSAGES("memcmp32_s");
    return cm::checked_compare<uint32_t, MAX_MEM_ELEMS32, cm::compare_kernel<V, uint32_t>>(
        dest, dmax, src, smax, diff, messages);
}

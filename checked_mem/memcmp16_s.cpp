// memcmp16_s: the checked constant-time compare of 16-bit elements; dmax and smax count
// elements.

#include "detail/library_source.h"

#include "detail/checked_rules.h"
#include "detail/compare.h"

namespace cm = checked_mem::detail;

CHECKED_MEM_CHECKED_FUNCTION(memcmp16_s,
    (const uint16_t *dest, rsize_t dmax, const uint16_t *src, rsize_t smax, int *diff),
    (dest, dmax, src, smax, diff))
{
    static constexpr auto messages = CHECKED_MEM_COMPARE_MESSAGES("memcmp16_s");
    return cm::checked_compare<uint16_t, MAX_MEM_ELEMS16, cm::compare_kernel<V, uint16_t>>(
        dest, dmax, src, smax, diff, messages);
}

// memset32_s: the checked fill of 32-bit elements; dmax and n count elements. Its stores are
// never elided.

#include "detail/library_source.h"

#include "detail/checked_rules.h"

namespace cm = checked_mem::detail;

CHECKED_MEM_CHECKED_FUNCTION(memset32_s, (uint32_t *dest, rsize_t dmax, uint32_t value, rsize_t n),
                             (dest, dmax, value, n))
{
    static constexpr auto messages = CHECKED_MEM_FILL_MESSAGES("memset32_s");
    return cm::checked_fill<uint32_t, MAX_MEM_ELEMS32, K::set32_kernel, KI::set32_kernel>(
        dest, dmax, value, n, messages);
}

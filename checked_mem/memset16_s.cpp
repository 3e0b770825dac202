// memset16_s: the checked fill of 16-bit elements; dmax and n count elements. Its stores are
// never elided.

#include "detail/library_source.h"

#include "detail/checked_rules.h"

namespace cm = checked_mem::detail;

CHECKED_MEM_CHECKED_FUNCTION(memset16_s, (uint16_t *dest, rsize_t dmax, uint16_t value, rsize_t n),
                             (dest, dmax, value, n))
{
    static constexpr auto messages = CHECKED_MEM_FILL_MESSAGES("memset16_s");
    return cm::checked_fill<uint16_t, MAX_MEM_ELEMS16, K::set16_kernel, KI::set16_kernel>(
        dest, dmax, value, n, messages);
}

// memmove32_s: the checked move of 32-bit elements; dmax and smax count elements.

#include "detail/library_source.h"

#include "detail/checked_rules.h"

namespace cm = checked_mem::detail;

CHECKED_MEM_CHECKED_FUNCTION(memmove32_s,
                             (uint32_t *dest, rsize_t dmax, const uint32_t *src, rsize_t smax),
                             (dest, dmax, src, smax))
{
    static constexpr auto messages = CHECKED_MEM_COPY_MESSAGES("memmove32_s");
    return cm::checked_copy<uint32_t, MAX_MEM_ELEMS32, K::set32_kernel, K::move32_kernel,
                            KI::move32_kernel, cm::Overlap::allowed>(
        dest, dmax, src, smax, messages);
}

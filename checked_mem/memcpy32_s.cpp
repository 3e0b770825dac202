// memcpy32_s: the checked copy of 32-bit elements; dmax and smax count elements.

#include "detail/library_source.h"

#include "detail/checked_rules.h"

namespace cm = checked_mem::detail;

CHECKED_MEM_CHECKED_FUNCTION(memcpy32_s,
                             (uint32_t *dest, rsize_t dmax, const uint32_t *src, rsize_t smax),
                             (dest, dmax, src, smax))
{
    static constexpr auto messages = CHECKED_MEM_COPY_MESSAGES("memcpy32_s");
    return cm::checked_copy<uint32_t, MAX_MEM_ELEMS32, K::set32_kernel, K::copy32_kernel,
                            KI::copy32_kernel, cm::Overlap::refused>(
        dest, dmax, src, smax, messages);
}

// memcpy16_s: the checked copy of 16-bit elements; dmax and smax count elements.

#include "detail/library_source.h"

#include "detail/checked_rules.h"

namespace cm = checked_mem::detail;

CHECKED_MEM_CHECKED_FUNCTION(memcpy16_s,
                             (uint16_t *dest, rsize_t dmax, const uint16_t *src, rsize_t smax),
                             (dest, dmax, src, smax))
{
    static constexpr auto messages = CHECKED_MEM_COPY_MESSAGES("memcpy16_s");
    return cm::checked_copy<uint16_t, MAX_MEM_ELEMS16, K::set16_kernel, K::copy16_kernel,
                            KI::copy16_kernel, cm::Overlap::refused>(
        dest, dmax, src, smax, messages);
}

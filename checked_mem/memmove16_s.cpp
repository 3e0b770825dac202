// memmove16_s: the checked move of 16-bit elements; dmax and smax count elements.

#include "detail/library_source.h"

#include "detail/checked_rules.h"

namespace cm = checked_mem::detail;

CHECKED_MEM_CHECKED_FUNCTION(memmove16_s,
                             (uint16_t *dest, rsize_t dmax, const uint16_t *src, rsize_t smax),
                             (dest, dmax, src, smax))
{
    static constexpr auto messages = CHECKED_MEM_COPY_MESSAGES("memmove16_s");
    return cm::checked_copy<uint16_t, MAX_MEM_ELEMS16, K::set16_kernel, K::move16_kernel,
                            KI::move16_kernel, cm::Overlap::allowed>(
        dest, dmax, src, smax, messages);
}

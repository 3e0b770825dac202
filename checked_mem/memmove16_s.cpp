// memmove16_s: the checked move of 16-bit elements; dmax and smax count elements.

#include "detail/checked_rules.h"

namespace cm = checked_mem::detail;

extern "C" errno_t memmove16_s(uint16_t *dest, rsize_t dmax, const uint16_t *src, rsize_t smax)
{
    static constexpr auto messages = CHECKED_MEM_COPY_MESSAGES("memmove16_s");
    return cm::checked_copy<uint16_t, MAX_MEM_ELEMS16, cm::set16_kernel, cm::move16_kernel,
                            cm::Overlap::allowed>(
        dest, dmax, src, smax, messages);
}

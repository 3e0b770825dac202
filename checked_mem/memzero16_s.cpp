// memzero16_s: the checked wipe of 16-bit elements; dmax counts elements. Its stores are never
// elided.

#include "detail/library_source.h"

#include "detail/checked_rules.h"

namespace cm = checked_mem::detail;

CHECKED_MEM_CHECKED_FUNCTION(memzero16_s, (uint16_t * dest, rsize_t dmax), (dest, dmax))
{
    static constexpr auto messages = CHECKED_MEM_ZERO_MESSAGES("memzero16_s");
    return cm::checked_zero<uint16_t, MAX_MEM_ELEMS16, K::set16_kernel, KI::set16_kernel>(
        dest, dmax, messages);
}

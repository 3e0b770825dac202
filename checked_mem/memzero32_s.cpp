// memzero32_s: the checked wipe of 32-bit elements; dmax counts elements. Its stores are never
// elided.

#include "detail/library_source.h"

#include "detail/checked_rules.h"

namespace cm = checked_mem::detail;

CHECKED_MEM_CHECKED_FUNCTION(memzero32_s, (uint32_t * dest, rsize_t dmax), (dest, dmax))
{
    static constexpr auto messages = CHECKED_MEM_ZERO_MESSAGES("memzero32_s");
    return cm::checked_zero<uint32_t, MAX_MEM_ELEMS32, K::set32_kernel, KI::set32_kernel>(
        dest, dmax, messages);
}

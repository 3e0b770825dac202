// memcpy32_s: the checked copy of 32-bit elements; dmax and smax count elements.

#include "checked_rules.h"

using checked_mem::detail::Overlap;

extern "C" errno_t memcpy32_s(uint32_t *dest, rsize_t dmax, const uint32_t *src, rsize_t smax)
{
    static constexpr auto messages = CHECKED_MEM_COPY_MESSAGES("memcpy32_s");
    return checked_mem::detail::checked_copy<uint32_t, MAX_MEM_ELEMS32, mem_prim_set32,
                                             mem_prim_move32, Overlap::refused>(dest, dmax, src,
                                                                                smax, messages);
}

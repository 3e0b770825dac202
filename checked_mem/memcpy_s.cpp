// memcpy_s: the checked byte copy; overlapping ranges are refused.

#include "checked_rules.h"

using checked_mem::detail::Overlap;

extern "C" errno_t memcpy_s(void *dest, rsize_t dmax, const void *src, rsize_t smax)
{
    static constexpr auto messages = CHECKED_MEM_COPY_MESSAGES("memcpy_s");
    return checked_mem::detail::checked_copy<uint8_t, MAX_MEM_BYTES, mem_prim_set, mem_prim_move,
                                             Overlap::refused>(
        static_cast<uint8_t *>(dest), dmax, static_cast<const uint8_t *>(src), smax, messages);
}

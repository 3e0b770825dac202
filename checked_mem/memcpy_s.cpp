// memcpy_s: the checked byte copy.

#include "checked_copy.h"

extern "C" errno_t memcpy_s(void *dest, rsize_t dmax, const void *src, rsize_t smax)
{
    static constexpr auto messages = CHECKED_MEM_RULE_MESSAGES("memcpy_s");
    return checked_mem::detail::checked_copy<uint8_t, MAX_MEM_BYTES, mem_prim_set, mem_prim_move>(
        static_cast<uint8_t *>(dest), dmax, static_cast<const uint8_t *>(src), smax, messages);
}

// memset16_s: the checked fill of 16-bit elements; dmax and n count elements. Its stores are
// never elided.

#include "checked_rules.h"

extern "C" errno_t memset16_s(uint16_t *dest, rsize_t dmax, uint16_t value, rsize_t n)
{
    static constexpr auto messages = CHECKED_MEM_FILL_MESSAGES("memset16_s");
    return checked_mem::detail::checked_fill<uint16_t, MAX_MEM_ELEMS16, mem_prim_set16>(
        dest, dmax, value, n, messages);
}

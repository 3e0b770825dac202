// memset_s: the checked byte fill; value is stored as unsigned char. Its stores are never
// elided.

#include "detail/library_source.h"

#include "detail/checked_rules.h"

namespace cm = checked_mem::detail;

CHECKED_MEM_CHECKED_FUNCTION(memset_s, (void *dest, rsize_t dmax, int value, rsize_t n),
                             (dest, dmax, value, n))
{
    static constexpr auto messages = CHECKED_MEM_FILL_MESSAGES("memset_s");
    return cm::checked_fill<uint8_t, MAX_MEM_BYTES, K::set_bytes_kernel, KI::set_bytes_kernel>(
        static_cast<uint8_t *>(dest), dmax, static_cast<uint8_t>(value), n, messages);
}

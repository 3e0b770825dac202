// memzero_s: the checked wipe of bytes. Its stores are never elided.

#include "detail/library_source.h"

#include "detail/checked_rules.h"

namespace cm = checked_mem::detail;

CHECKED_MEM_CHECKED_FUNCTION(memzero_s, (void *dest, rsize_t dmax), (dest, dmax))
{
    static constexpr auto messages = CHECKED_MEM_ZERO_MESSAGES("memzero_s");
    return cm::checked_zero<uint8_t, MAX_MEM_BYTES, K::set_bytes_kernel, KI::set_bytes_kernel>(
        static_cast<uint8_t *>(dest), dmax, messages);
}

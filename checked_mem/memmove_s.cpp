// memmove_s: the checked byte move; overlapping ranges are moved exactly.

#include "detail/library_source.h"

#include "detail/checked_rules.h"

namespace cm = checked_mem::detail;

CHECKED_MEM_CHECKED_FUNCTION(memmove_s, (void *dest, rsize_t dmax, const void *src, rsize_t smax),
                             (dest, dmax, src, smax))
{
    static constexpr auto messages = CHECKED_MEM_COPY_MESSAGES("memmove_s");
    // Apart from its messages, this differs from memcpy_s only in the move kernels and
    // Overlap::allowed: a shift within one buffer, say dest = src + 1 with dmax and smax 8, is not
    // refused for overlapping.
    return cm::checked_copy<uint8_t, MAX_MEM_BYTES, K::set_bytes_kernel, K::move_bytes_kernel,
                            KI::move_bytes_kernel, cm::Overlap::allowed>(
        static_cast<uint8_t *>(dest), dmax, static_cast<const uint8_t *>(src), smax, messages);
}

// memcpy_s: the checked byte copy; overlapping ranges are refused.

#include "detail/library_source.h"

#include "detail/checked_rules.h"

namespace cm = checked_mem::detail;

CHECKED_MEM_CHECKED_FUNCTION(memcpy_s, (void *dest, rsize_t dmax, const void *src, rsize_t smax),
                             (dest, dmax, src, smax))
{
    static constexpr auto messages = CHECKED_MEM_COPY_MESSAGES("memcpy_s");
    // Overlap::refused belongs with the copy kernels, as Overlap::allowed does with the move
    // kernels in memmove_s; change the two together, or overlapping ranges could reach a kernel
    // chosen for separate ones.
    return cm::checked_copy<uint8_t, MAX_MEM_BYTES, K::set_bytes_kernel, K::copy_bytes_kernel,
                            KI::copy_bytes_kernel, cm::Overlap::refused>(
        static_cast<uint8_t *>(dest), dmax, static_cast<const uint8_t *>(src), smax, messages);
}

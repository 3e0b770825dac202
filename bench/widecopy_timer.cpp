// widecopy_timer: memcpy32_s against memcpy16_s, both handed the same element count.

#include "timing_loop.h"

#include <checked_mem/checked_mem.h>

#include <stdio.h>

namespace {

constexpr uint32_t kBufferElems = 20480;

alignas(32) uint32_t mem1[kBufferElems]; // destination of the 32-bit copy
alignas(32) uint32_t mem2[kBufferElems]; // source of the 32-bit copy
alignas(32) uint16_t mem3[kBufferElems]; // destination of the 16-bit copy; never filled
alignas(32) uint16_t mem4[kBufferElems]; // source of the 16-bit copy; stays zero

} // namespace

void timing_loop(uint32_t len, uint32_t count)
{
    const uint32_t n = 2 * len; // elements per copy, as dmax and as smax
    for (uint32_t i = 0; i < kBufferElems; ++i) {
        mem1[i] = 33;
        mem2[i] = 44;
    }

    const double wide32 = time_calls(count, [n] { (void)memcpy32_s(mem1, n, mem2, n); });
    const double wide16 = time_calls(count, [n] { (void)memcpy16_s(mem3, n, mem4, n); });
    printf("%u  %u  memcpy32_s %1.9f  memcpy16_s %1.9f  \n", count, n, wide32, wide16);
}

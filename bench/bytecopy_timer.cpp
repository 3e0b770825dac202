// bytecopy_timer: memcpy_s against the C library's memcpy on the same buffers.

#include "timing_loop.h"

#include <checked_mem/checked_mem.h>

#include <stdio.h>
#include <string.h>

namespace {

constexpr uint32_t kBufferBytes = 10240;

alignas(32) uint8_t mem1[kBufferBytes]; // destination of both copies
alignas(32) uint8_t mem2[kBufferBytes]; // source of both copies

} // namespace

void timing_loop(uint32_t len, uint32_t count)
{
    for (uint32_t i = 0; i < kBufferBytes; ++i) {
        mem1[i] = 33;
        mem2[i] = 44;
    }

    const clock_t t0 = clock();
    for (uint32_t i = 0; i < count; ++i)
        (void)memcpy_s(mem1, len, mem2, len);
    const clock_t t1 = clock();

    const clock_t t2 = clock();
    for (uint32_t i = 0; i < count; ++i)
        memcpy(mem1, mem2, len);
    const clock_t t3 = clock();

    const double checked = seconds_per_call(t0, t1, count);
    const double plain = seconds_per_call(t2, t3, count);
    printf("%u  %u  memcpy_s %1.9f  memcpy %1.9f  diff %1.9f \n", count, len, checked, plain,
           checked - plain);
}

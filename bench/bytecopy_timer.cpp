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

    const double checked = time_calls(count, [len] { (void)memcpy_s(mem1, len, mem2, len); });
    const double plain = time_calls(count, [len] { memcpy(mem1, mem2, len); });
    printf("%u  %u  memcpy_s %1.9f  memcpy %1.9f  diff %1.9f \n", count, len, checked, plain,
           checked - plain);
}

// widecopy_timer: memcpy32_s against memcpy16_s, both handed the same element count.

#include "widecopy_timing.h"

#include <checked_mem/checked_mem.h>

#include <stdio.h>
#include <time.h>

namespace {

WideCopyBuffers buffers; // static: zero at start, alive for the whole run

struct Program {
    static constexpr auto clock = ::clock;
    static constexpr auto copy32 = ::memcpy32_s;
    static constexpr auto copy16 = ::memcpy16_s;
    static constexpr auto print = ::printf;
};

} // namespace

void timing_loop(uint32_t len, uint32_t count)
{
    widecopy_timing<Program>(buffers, len, count);
}

// bytecopy_timer: memcpy_s against the C library's memcpy on the same buffers.

#include "bytecopy_timing.h"

#include <checked_mem/checked_mem.h>

#include <stdio.h>
#include <string.h>
#include <time.h>

namespace {

ByteCopyBuffers buffers; // static: zero at start, alive for the whole run

struct Program {
    static constexpr auto clock = ::clock;
    static constexpr auto checked_copy = ::memcpy_s;
    static constexpr auto plain_copy = ::memcpy;
    static constexpr auto print = ::printf;
};

} // namespace

void timing_loop(uint32_t len, uint32_t count)
{
    bytecopy_timing<Program>(buffers, len, count);
}

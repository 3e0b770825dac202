// The timing routine of widecopy_timer, over the program's buffers and the functions of Env:
//   Env::clock()                        reads the clock, as the C library's clock()
//   Env::copy32(dest, dmax, src, smax)  memcpy32_s
//   Env::copy16(dest, dmax, src, smax)  memcpy16_s
//   Env::print(format, ...)             printf
// The program instantiates it with exactly those functions; the tests with a scripted clock
// and recording copies, which show what each copy is handed and how each figure is made.
#ifndef CHECKED_MEM_BENCH_WIDECOPY_TIMING_H
#define CHECKED_MEM_BENCH_WIDECOPY_TIMING_H

#include "timing_loop.h"

#include <stdint.h>

struct WideCopyBuffers {
    static constexpr uint32_t kElems = 20480; // twice the driver's largest size, 16384, fits
    alignas(32) uint32_t mem1[kElems];        // destination of the 32-bit copy
    alignas(32) uint32_t mem2[kElems];        // source of the 32-bit copy
    alignas(32) uint16_t mem3[kElems];        // destination of the 16-bit copy; never filled
    alignas(32) uint16_t mem4[kElems];        // source of the 16-bit copy; stays as it was
};

// Fills mem1 and mem2, times `count` calls of memcpy32_s and then of memcpy16_s, each handed
// 2 * len elements as dmax and as smax, and prints one line: count, the element count and the
// two figures.
template <typename Env>
void widecopy_timing(WideCopyBuffers &b, uint32_t len, uint32_t count)
{
    const uint32_t n = 2 * len; // elements per copy, as dmax and as smax
    for (uint32_t i = 0; i < WideCopyBuffers::kElems; ++i) {
        b.mem1[i] = 33;
        b.mem2[i] = 44;
    }

    const double wide32 =
        time_calls<Env>(count, [&b, n] { (void)Env::copy32(b.mem1, n, b.mem2, n); });
    const double wide16 =
        time_calls<Env>(count, [&b, n] { (void)Env::copy16(b.mem3, n, b.mem4, n); });
    Env::print("%u  %u  memcpy32_s %1.9f  memcpy16_s %1.9f  \n", count, n, wide32, wide16);
}

#endif // CHECKED_MEM_BENCH_WIDECOPY_TIMING_H

// The timing routine of bytecopy_timer, over the program's buffers and the functions of Env:
//   Env::clock()                              reads the clock, as the C library's clock()
//   Env::checked_copy(dest, dmax, src, smax)  memcpy_s
//   Env::plain_copy(dest, src, n)             memcpy
//   Env::print(format, ...)                   printf
// The program instantiates it with exactly those functions; the tests with a scripted clock
// and recording copies, which show what each copy is handed and how each figure is made.
#ifndef CHECKED_MEM_BENCH_BYTECOPY_TIMING_H
#define CHECKED_MEM_BENCH_BYTECOPY_TIMING_H

#include "timing_loop.h"

#include <stdint.h>

struct ByteCopyBuffers {
    static constexpr uint32_t kBytes = 10240; // the driver's largest size, 8192, fits
    alignas(32) uint8_t mem1[kBytes];         // destination of both copies
    alignas(32) uint8_t mem2[kBytes];         // source of both copies
};

// Fills both buffers, times `count` calls of memcpy_s and then of memcpy at size `len`, and
// prints one line: count, len, the two figures and their difference.
template <typename Env>
void bytecopy_timing(ByteCopyBuffers &b, uint32_t len, uint32_t count)
{
    for (uint32_t i = 0; i < ByteCopyBuffers::kBytes; ++i) {
        b.mem1[i] = 33;
        b.mem2[i] = 44;
    }

    const double checked =
        time_calls<Env>(count, [&b, len] { (void)Env::checked_copy(b.mem1, len, b.mem2, len); });
    const double plain =
        time_calls<Env>(count, [&b, len] { Env::plain_copy(b.mem1, b.mem2, len); });
    Env::print("%u  %u  memcpy_s %1.9f  memcpy %1.9f  diff %1.9f \n", count, len, checked, plain,
               checked - plain);
}

#endif // CHECKED_MEM_BENCH_BYTECOPY_TIMING_H

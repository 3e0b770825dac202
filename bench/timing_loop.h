// The interface between the shared timer driver and each timer program's own timing routine.
#ifndef CHECKED_MEM_BENCH_TIMING_LOOP_H
#define CHECKED_MEM_BENCH_TIMING_LOOP_H

#include <stdint.h>
#include <time.h>

// Times `count` calls of each of the program's two copies at size `len` and prints one line.
void timing_loop(uint32_t len, uint32_t count);

// Whole clock ticks per call between two readings, truncated toward zero, in seconds. A count
// of 0 (which the driver never passes) makes no calls and reports 0.
inline double seconds_per_call(clock_t start, clock_t end, uint32_t count)
{
    if (count == 0)
        return 0.0;
    const int64_t ticks = (static_cast<int64_t>(end) - static_cast<int64_t>(start)) / count;
    return static_cast<double>(ticks) / 1000000.0;
}

// Reads Env::clock(), makes `count` calls of copy() in a loop that holds nothing else, reads
// the clock again, and returns the seconds per call. The programs' Env reads the C library's
// clock(); the tests' Env a scripted one.
template <typename Env, typename Copy>
inline double time_calls(uint32_t count, Copy copy)
{
    const clock_t start = Env::clock();
    for (uint32_t i = 0; i < count; ++i)
        copy();
    const clock_t end = Env::clock();
    return seconds_per_call(start, end, count);
}

#endif // CHECKED_MEM_BENCH_TIMING_LOOP_H

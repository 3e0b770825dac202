// The calls whose cost the fortified mode may change, compiled once plain (fortify_plain.cpp)
// and once fortified (fortify_fortified.cpp) into one benchmark program, so that both run side
// by side. "known": dest is an array whose size the compiler sees; "unknown": the same array
// through a pointer the compiler cannot follow. dmax is the run-time size each time.
#ifndef CHECKED_MEM_BENCH_FORTIFY_CASES_H
#define CHECKED_MEM_BENCH_FORTIFY_CASES_H

#include <checked_mem/checked_mem.h>

#include <benchmark/benchmark.h>

#include <stdint.h>

#include <string>

#ifdef CHECKED_MEM_FORTIFY
#define CHECKED_MEM_BENCH_MODE "fortified"
#else
#define CHECKED_MEM_BENCH_MODE "plain"
#endif

namespace {

constexpr size_t kBytes = 4096;
alignas(64) uint8_t dest[kBytes];
alignas(64) uint8_t src[kBytes];

uint8_t *hidden(uint8_t *p)
{
    benchmark::DoNotOptimize(p); // from here on the compiler does not know p's object
    return p;
}

void copy_known(benchmark::State &state)
{
    const rsize_t n = static_cast<rsize_t>(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(memcpy_s(dest, n, src, n));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * n));
}
void copy_unknown(benchmark::State &state)
{
    const rsize_t n = static_cast<rsize_t>(state.range(0));
    uint8_t *d = hidden(dest);
    for (auto _ : state) {
        benchmark::DoNotOptimize(memcpy_s(d, n, src, n));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * n));
}
void fill_known(benchmark::State &state)
{
    const rsize_t n = static_cast<rsize_t>(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(memset_s(dest, n, 0x5A, n));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * n));
}
void fill_unknown(benchmark::State &state)
{
    const rsize_t n = static_cast<rsize_t>(state.range(0));
    uint8_t *d = hidden(dest);
    for (auto _ : state) {
        benchmark::DoNotOptimize(memset_s(d, n, 0x5A, n));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * n));
}

// Registers op/mode/size, e.g. copy_known/fortified/256.
const bool registered = [] {
    const std::pair<const char *, void (*)(benchmark::State &)> cases[] = {
        {"copy_known", copy_known},
        {"copy_unknown", copy_unknown},
        {"fill_known", fill_known},
        {"fill_unknown", fill_unknown},
    };
    for (const auto &[name, fn] : cases)
        benchmark::RegisterBenchmark((std::string(name) + "/" CHECKED_MEM_BENCH_MODE).c_str(), fn)
            ->Arg(16)
            ->Arg(256)
            ->Arg(4096);
    return true;
}();

} // namespace

#endif // CHECKED_MEM_BENCH_FORTIFY_CASES_H

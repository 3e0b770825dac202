// Throughput of the checked copies, moves and fills and the primitive fills beside the C
// library's memcpy, memmove and memset, and beside what a user writes instead of a checked copy
// (check the arguments, then memmove), on the same buffers, in bytes per second.
//
// Layouts of dest and src (disjoint in every case):
//   aligned   both at the start of 64-byte-aligned regions, dest below src (forward copy)
//   backward  the same regions swapped, dest above src
//   mis11     dest and src both 1 past a multiple of 4
//   mis12     dest 1 and src 2 past a multiple of 4
// The wide copies run on the aligned layouts only, as their elements must be aligned.

#include "check_then_memmove.h"

#include <checked_mem/checked_mem.h>

#include <benchmark/benchmark.h>

#include <stdint.h>
#include <string.h>

#include <string>

namespace {

constexpr size_t kMaxBytes = size_t{1} << 20;
// The two regions lie 2 KiB off a multiple of 4 KiB apart: with a distance close to a multiple
// of 4 KiB, a copy in one direction suffers false store-to-load dependencies (4K aliasing) and
// the other does not, which would measure the layout instead of the copy.
constexpr size_t kRegion = kMaxBytes + 2048;

alignas(64) uint8_t arena[2 * kRegion];

enum Layout { aligned, backward, mis11, mis12 };
constexpr const char *kLayoutNames[] = {"aligned", "backward", "mis11", "mis12"};

struct Placement {
    uint8_t *dest;
    const uint8_t *src;
};

Placement place(Layout layout)
{
    uint8_t *low = arena;
    uint8_t *high = arena + kRegion;
    switch (layout) {
    case backward:
        return {high, low};
    case mis11:
        return {low + 1, high + 1};
    case mis12:
        return {low + 1, high + 2};
    default:
        return {low, high};
    }
}

// Each copy or fill under test, called with a size in bytes.
using Op = void (*)(uint8_t *dest, const uint8_t *src, size_t bytes);

void op_memcpy_s(uint8_t *d, const uint8_t *s, size_t n)
{
    benchmark::DoNotOptimize(memcpy_s(d, n, s, n));
}
void op_memcpy16_s(uint8_t *d, const uint8_t *s, size_t n)
{
    benchmark::DoNotOptimize(memcpy16_s(reinterpret_cast<uint16_t *>(d), n / 2,
                                        reinterpret_cast<const uint16_t *>(s), n / 2));
}
void op_memcpy32_s(uint8_t *d, const uint8_t *s, size_t n)
{
    benchmark::DoNotOptimize(memcpy32_s(reinterpret_cast<uint32_t *>(d), n / 4,
                                        reinterpret_cast<const uint32_t *>(s), n / 4));
}
void op_memmove_s(uint8_t *d, const uint8_t *s, size_t n)
{
    benchmark::DoNotOptimize(memmove_s(d, n, s, n));
}
void op_memmove16_s(uint8_t *d, const uint8_t *s, size_t n)
{
    benchmark::DoNotOptimize(memmove16_s(reinterpret_cast<uint16_t *>(d), n / 2,
                                         reinterpret_cast<const uint16_t *>(s), n / 2));
}
void op_memmove32_s(uint8_t *d, const uint8_t *s, size_t n)
{
    benchmark::DoNotOptimize(memmove32_s(reinterpret_cast<uint32_t *>(d), n / 4,
                                         reinterpret_cast<const uint32_t *>(s), n / 4));
}
void op_check_memmove(uint8_t *d, const uint8_t *s, size_t n)
{
    benchmark::DoNotOptimize(check_then_memmove(d, n, s, n));
}
void op_check_memmove16(uint8_t *d, const uint8_t *s, size_t n)
{
    benchmark::DoNotOptimize(check_then_memmove16(reinterpret_cast<uint16_t *>(d), n / 2,
                                                  reinterpret_cast<const uint16_t *>(s), n / 2));
}
void op_check_memmove32(uint8_t *d, const uint8_t *s, size_t n)
{
    benchmark::DoNotOptimize(check_then_memmove32(reinterpret_cast<uint32_t *>(d), n / 4,
                                                  reinterpret_cast<const uint32_t *>(s), n / 4));
}
void op_memcpy(uint8_t *d, const uint8_t *s, size_t n)
{
    benchmark::DoNotOptimize(memcpy(d, s, n));
}
void op_memmove(uint8_t *d, const uint8_t *s, size_t n)
{
    benchmark::DoNotOptimize(memmove(d, s, n));
}
void op_mem_prim_set(uint8_t *d, const uint8_t *, size_t n)
{
    mem_prim_set(d, static_cast<uint32_t>(n), 0x5A);
}
void op_mem_prim_set16(uint8_t *d, const uint8_t *, size_t n)
{
    mem_prim_set16(reinterpret_cast<uint16_t *>(d), static_cast<uint32_t>(n / 2), 0x5A5A);
}
void op_mem_prim_set32(uint8_t *d, const uint8_t *, size_t n)
{
    mem_prim_set32(reinterpret_cast<uint32_t *>(d), static_cast<uint32_t>(n / 4), 0x5A5A5A5A);
}
void op_memset_s(uint8_t *d, const uint8_t *, size_t n)
{
    benchmark::DoNotOptimize(memset_s(d, n, 0x5A, n));
}
void op_memset16_s(uint8_t *d, const uint8_t *, size_t n)
{
    benchmark::DoNotOptimize(memset16_s(reinterpret_cast<uint16_t *>(d), n / 2, 0x5A5A, n / 2));
}
void op_memset32_s(uint8_t *d, const uint8_t *, size_t n)
{
    benchmark::DoNotOptimize(
        memset32_s(reinterpret_cast<uint32_t *>(d), n / 4, 0x5A5A5A5A, n / 4));
}
void op_memset(uint8_t *d, const uint8_t *, size_t n)
{
    benchmark::DoNotOptimize(memset(d, 0x5A, n));
}

void run(benchmark::State &state, Op op, Layout layout)
{
    const size_t bytes = static_cast<size_t>(state.range(0));
    const Placement p = place(layout);
    for (auto _ : state) {
        op(p.dest, p.src, bytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

struct Entry {
    const char *name;
    Op op;
    bool byte_granular; // also run on the misaligned layouts
};

constexpr Entry kCopies[] = {
    {"memcpy_s", op_memcpy_s, true},     {"memcpy", op_memcpy, true},
    {"memmove", op_memmove, true},       {"memcpy16_s", op_memcpy16_s, false},
    {"memcpy32_s", op_memcpy32_s, false}, {"check_memmove", op_check_memmove, true},
    {"check_memmove16", op_check_memmove16, false},
    {"check_memmove32", op_check_memmove32, false},
    {"memmove_s", op_memmove_s, true},
    {"memmove16_s", op_memmove16_s, false},
    {"memmove32_s", op_memmove32_s, false},
};
constexpr Entry kFills[] = {
    {"mem_prim_set", op_mem_prim_set, true},
    {"mem_prim_set16", op_mem_prim_set16, false},
    {"mem_prim_set32", op_mem_prim_set32, false},
    {"memset_s", op_memset_s, true},
    {"memset16_s", op_memset16_s, false},
    {"memset32_s", op_memset32_s, false},
    {"memset", op_memset, true},
};

// Every power of two from 16 B to 64 KiB, where the kernels change their paths, then 256 KiB
// and 1 MiB.
void sizes(benchmark::internal::Benchmark *b)
{
    for (int64_t n = 16; n <= 65536; n *= 2)
        b->Arg(n);
    b->Arg(262144)->Arg(static_cast<int64_t>(kMaxBytes));
}

// Registers group/name/layout/size for every entry and layout; element-wide entries skip the
// misaligned layouts.
template <size_t N, size_t M>
void register_group(const char *group, const Entry (&entries)[N], const Layout (&layouts)[M])
{
    for (const Entry &e : entries)
        for (Layout l : layouts) {
            if (!e.byte_granular && (l == mis11 || l == mis12))
                continue;
            const std::string name = std::string(group) + "/" + e.name + "/" + kLayoutNames[l];
            benchmark::RegisterBenchmark(name.c_str(), run, e.op, l)->Apply(sizes);
        }
}

constexpr Layout kCopyLayouts[] = {aligned, backward, mis11, mis12};
constexpr Layout kFillLayouts[] = {aligned, mis11};

} // namespace

int main(int argc, char **argv)
{
    register_group("copy", kCopies, kCopyLayouts);
    register_group("fill", kFills, kFillLayouts);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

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

// A checked copy or move (or the check + memmove comparator) of elements E, called with dmax
// and smax both the size in elements.
template <typename E, auto Copy>
void op_checked_copy(uint8_t *d, const uint8_t *s, size_t n)
{
    benchmark::DoNotOptimize(Copy(reinterpret_cast<E *>(d), n / sizeof(E),
                                  reinterpret_cast<const E *>(s), n / sizeof(E)));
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
// A checked fill of elements E, with dmax and n both the size in elements.
template <typename E, auto Fill>
void op_checked_fill(uint8_t *d, const uint8_t *, size_t n)
{
    benchmark::DoNotOptimize(Fill(reinterpret_cast<E *>(d), n / sizeof(E),
                                  static_cast<E>(0x5A5A5A5Au), n / sizeof(E)));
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
    {"memcpy_s", op_checked_copy<uint8_t, memcpy_s>, true},
    {"memcpy", op_memcpy, true},
    {"memmove", op_memmove, true},
    {"memcpy16_s", op_checked_copy<uint16_t, memcpy16_s>, false},
    {"memcpy32_s", op_checked_copy<uint32_t, memcpy32_s>, false},
    {"check_memmove", op_checked_copy<uint8_t, check_then_memmove>, true},
    {"check_memmove16", op_checked_copy<uint16_t, check_then_memmove16>, false},
    {"check_memmove32", op_checked_copy<uint32_t, check_then_memmove32>, false},
    {"memmove_s", op_checked_copy<uint8_t, memmove_s>, true},
    {"memmove16_s", op_checked_copy<uint16_t, memmove16_s>, false},
    {"memmove32_s", op_checked_copy<uint32_t, memmove32_s>, false},
};
constexpr Entry kFills[] = {
    {"mem_prim_set", op_mem_prim_set, true},
    {"mem_prim_set16", op_mem_prim_set16, false},
    {"mem_prim_set32", op_mem_prim_set32, false},
    {"memset_s", op_checked_fill<uint8_t, memset_s>, true},
    {"memset16_s", op_checked_fill<uint16_t, memset16_s>, false},
    {"memset32_s", op_checked_fill<uint32_t, memset32_s>, false},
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

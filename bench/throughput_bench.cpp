// Throughput of the checked copies, moves and fills and the primitive fills beside the C
// library's memcpy, memmove and memset, and beside what a user writes instead of a checked copy
// (check the arguments, then memmove), in bytes per second. Three kinds of case:
//
// copy/<function>/<layout>/<bytes> and fill/<function>/<layout>/<bytes>: one call of a size
// from 8 B to 8 MiB per iteration, on the same two regions every time. Layouts of dest and src:
//   aligned      both at the start of 64-byte-aligned regions, dest below src, disjoint
//   backward     the same regions swapped, dest above src
//   mis11        dest and src both 1 past a multiple of 4, disjoint
//   mis12        dest 1 and src 2 past a multiple of 4, disjoint
//   overlap_fwd  (moves only) dest half the size below src, overlapping: copying upward is exact
//   overlap_bwd  (moves only) dest half the size above src, overlapping: only downward is exact
// The element-wide functions run on the layouts whose addresses suit their elements.
//
// random/<function>/many/<max>: every iteration the same fixed sequence of calls, each of a
// size drawn uniformly from 1 to max bytes, on a buffer drawn from a pool of many (and for a
// copy or move a second, disjoint one), so that neither the sizes nor the addresses repeat in a
// pattern the processor could learn.
//
// constant/<function>/<form>/<bytes>: a copy, move or fill of one object of 8 to 128 bytes,
// written as a user writes it with sizeof (memcpy_s(&a, sizeof a, &b, sizeof b) beside
// memcpy(&a, &b, sizeof a)), compiled here with the public header included as users include it,
// so that each side is whatever the compiler makes of such a call. Forms:
//   named    the objects by name: the compiler knows them and their addresses
//   pointer  through pointers whose values the compiler cannot see, as in a function that takes
//            its objects as arguments
//
// compare/<function>/equal/<bytes>: memcmp_s beside memcmp on two equal regions of 64 B to 1 MiB,
// where memcmp too must read every byte (memcmp_s always does: its time depends on the length
// alone). The regions are made equal before each case's timing, outside it.
//
// call/library and call/program: a call through a pointer of the library's ignore_handler_s,
// which returns at once, and of a function of the benchmark's own that does the same. Time per
// call, no bytes. A static library's functions lie within the program; a shared one's lie where
// the loader maps it, as far from the program as the C library's, and some processors predict a
// call that far more slowly (an AMD Zen 3: some 0.9 ns a call), which every call of a shared
// library pays.
//
// Every ratio's two sides run through the one timing loop, time_calls: in the first two kinds
// through the very same code, which calls the function under test through a pointer to a
// wrapper that holds one call of it (a jump, for the checked function and the C library's
// alike); in the constant kind through instances of the same template, one per side. The build
// asks for loops at 64-byte boundaries (-falign-loops=64); the compilers honour that for many
// loops but not for all, so it lessens, without removing, the effect of where each instance
// lands.
//
// The benchmark writes into its context (and so into its JSON output) the processor, the
// features that decide which kernels the library and the C library run, the cache sizes, the
// length from which the library's fills run rep stosq, the C library, the compiler and whether
// the library is linked statically or shared.

#include "check_then_memmove.h"

#include <checked_mem/checked_mem.h>
#include <checked_mem/detail/cpu_level.h>
#include <checked_mem/detail/thresholds.h>

#include <benchmark/benchmark.h>

#include <stdint.h>
#include <string.h>
#include <unistd.h>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif
#if defined(__GLIBC__)
#include <gnu/libc-version.h>
#endif

#include <string>
#include <vector>

#ifndef CHECKED_MEM_BENCH_LINKAGE
#define CHECKED_MEM_BENCH_LINKAGE "static"
#endif

namespace {

// The one timing loop: each iteration makes the calls of `calls` and then lets the compiler
// assume that all memory was read and written, so that no store of the calls can be dropped
// and no load moved out of the loop.
template <typename Calls>
void time_calls(benchmark::State &state, Calls calls, size_t bytes_per_iteration)
{
    for (auto _ : state) {
        calls();
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(bytes_per_iteration));
}

// Each copy, move or fill under test: dmax is the capacity of dest and bytes the amount, both in
// bytes (the C library's functions take no capacity; the fills ignore src).
using Op = void (*)(uint8_t *dest, size_t dmax, const uint8_t *src, size_t bytes);

// A checked copy or move of elements E, called by its name as a user calls it, with the
// capacity and the amount in elements. Its call is the wrapper's last act: a jump.
#define CHECKED_COPY(fn, E)                                                                      \
    [](uint8_t *d, size_t dmax, const uint8_t *s, size_t n) {                                    \
        fn(reinterpret_cast<E *>(d), dmax / sizeof(E), reinterpret_cast<const E *>(s),          \
           n / sizeof(E));                                                                       \
    }
// A checked fill of elements E, likewise.
#define CHECKED_FILL(fn, E)                                                                      \
    [](uint8_t *d, size_t dmax, const uint8_t *, size_t n) {                                     \
        fn(reinterpret_cast<E *>(d), dmax / sizeof(E), static_cast<E>(0x5A5A5A5Au),             \
           n / sizeof(E));                                                                       \
    }
// A primitive fill of elements E (length in elements).
#define PRIMITIVE_FILL(fn, E)                                                                    \
    [](uint8_t *d, size_t, const uint8_t *, size_t n) {                                          \
        fn(reinterpret_cast<E *>(d), static_cast<uint32_t>(n / sizeof(E)),                      \
           static_cast<E>(0x5A5A5A5Au));                                                         \
    }

void op_memcpy(uint8_t *d, size_t, const uint8_t *s, size_t n) { memcpy(d, s, n); }
void op_memmove(uint8_t *d, size_t, const uint8_t *s, size_t n) { memmove(d, s, n); }
void op_memset(uint8_t *d, size_t, const uint8_t *, size_t n) { memset(d, 0x5A, n); }

// ---- One size per benchmark, on two fixed regions ----

constexpr size_t kMaxBytes = size_t{8} << 20;
// The two regions lie 2 KiB off a multiple of 4 KiB apart: with a distance close to a multiple
// of 4 KiB, a copy in one direction suffers false store-to-load dependencies (4K aliasing) and
// the other does not, which would measure the layout instead of the copy. An overlapping move of
// the largest size runs on from the first region into the second.
constexpr size_t kRegion = kMaxBytes + 2048;

alignas(64) uint8_t arena[2 * kRegion];

enum Layout { aligned, backward, mis11, mis12, overlap_fwd, overlap_bwd };
constexpr const char *kLayoutNames[] = {"aligned", "backward",    "mis11",
                                        "mis12",   "overlap_fwd", "overlap_bwd"};

struct Placement {
    uint8_t *dest;
    const uint8_t *src;
};

Placement place(Layout layout, size_t bytes)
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
    case overlap_fwd:
        return {low, low + bytes / 2};
    case overlap_bwd:
        return {low + bytes / 2, low};
    default:
        return {low, high};
    }
}

void run_size(benchmark::State &state, Op op, Layout layout)
{
    const size_t bytes = static_cast<size_t>(state.range(0));
    const Placement p = place(layout, bytes);
    time_calls(state, [=] { op(p.dest, bytes, p.src, bytes); }, bytes);
}

// Which layouts an entry runs on.
enum Kind {
    bytewise,         // a copy of bytes: every disjoint layout
    elementwise,      // a copy of 16- or 32-bit elements: the disjoint layouts keeping them aligned
    bytewise_move,    // a move of bytes: every layout, overlapping ones too
    elementwise_move, // a move of elements: those of a copy of elements and the overlapping ones
    fill_bytes,       // a fill: aligned and misaligned dest
    fill_elements,    // a fill of elements: aligned dest
};

struct Entry {
    const char *name;
    Op op;
    Kind kind;
};

bool runs_on(Kind kind, Layout layout)
{
    const bool misaligned = layout == mis11 || layout == mis12;
    const bool overlapping = layout == overlap_fwd || layout == overlap_bwd;
    switch (kind) {
    case bytewise:
        return !overlapping;
    case elementwise:
        return !overlapping && !misaligned;
    case bytewise_move:
        return true;
    case elementwise_move:
        return !misaligned;
    case fill_bytes:
        return layout == aligned || layout == mis11;
    default:
        return layout == aligned;
    }
}

constexpr Entry kCopies[] = {
    {"memcpy_s", CHECKED_COPY(memcpy_s, uint8_t), bytewise},
    {"memcpy", op_memcpy, bytewise},
    {"memmove", op_memmove, bytewise_move},
    {"memcpy16_s", CHECKED_COPY(memcpy16_s, uint16_t), elementwise},
    {"memcpy32_s", CHECKED_COPY(memcpy32_s, uint32_t), elementwise},
    {"check_memmove", CHECKED_COPY(check_then_memmove, uint8_t), bytewise},
    {"check_memmove16", CHECKED_COPY(check_then_memmove16, uint16_t), elementwise},
    {"check_memmove32", CHECKED_COPY(check_then_memmove32, uint32_t), elementwise},
    {"memmove_s", CHECKED_COPY(memmove_s, uint8_t), bytewise_move},
    {"memmove16_s", CHECKED_COPY(memmove16_s, uint16_t), elementwise_move},
    {"memmove32_s", CHECKED_COPY(memmove32_s, uint32_t), elementwise_move},
};
constexpr Entry kFills[] = {
    {"mem_prim_set", PRIMITIVE_FILL(mem_prim_set, uint8_t), fill_bytes},
    {"mem_prim_set16", PRIMITIVE_FILL(mem_prim_set16, uint16_t), fill_elements},
    {"mem_prim_set32", PRIMITIVE_FILL(mem_prim_set32, uint32_t), fill_elements},
    {"memset_s", CHECKED_FILL(memset_s, uint8_t), fill_bytes},
    {"memset16_s", CHECKED_FILL(memset16_s, uint16_t), fill_elements},
    {"memset32_s", CHECKED_FILL(memset32_s, uint32_t), fill_elements},
    {"memset", op_memset, fill_bytes},
};

// Every power of two from 8 B to 8 MiB: the kernels' size classes, then every cache level, up to
// more than one core's share of the last.
void sizes(benchmark::internal::Benchmark *b)
{
    for (int64_t n = 8; n <= static_cast<int64_t>(kMaxBytes); n *= 2)
        b->Arg(n);
}

template <size_t N>
void register_sizes(const char *group, const Entry (&entries)[N])
{
    for (const Entry &e : entries)
        for (int l = aligned; l <= overlap_bwd; ++l) {
            const Layout layout = static_cast<Layout>(l);
            if (!runs_on(e.kind, layout))
                continue;
            const std::string name =
                std::string(group) + "/" + e.name + "/" + kLayoutNames[layout];
            benchmark::RegisterBenchmark(name.c_str(), run_size, e.op, layout)->Apply(sizes);
        }
}

// ---- Compares of equal regions ----

// A compare of two regions of `bytes`, its result kept as a caller that tests it keeps it.
using Compare = int (*)(const uint8_t *a, const uint8_t *b, size_t bytes);

int compare_memcmp_s(const uint8_t *a, const uint8_t *b, size_t n)
{
    int diff;
    memcmp_s(a, n, b, n, &diff);
    return diff;
}
int compare_memcmp(const uint8_t *a, const uint8_t *b, size_t n) { return memcmp(a, b, n); }

void run_compare(benchmark::State &state, Compare compare)
{
    const size_t bytes = static_cast<size_t>(state.range(0));
    const Placement p = place(aligned, bytes);
    memcpy(p.dest, p.src, bytes);
    time_calls(state, [=] { benchmark::DoNotOptimize(compare(p.dest, p.src, bytes)); }, bytes);
}

void register_compares()
{
    const std::pair<const char *, Compare> compares[] = {{"memcmp_s", compare_memcmp_s},
                                                         {"memcmp", compare_memcmp}};
    for (const auto &[name, compare] : compares) {
        const std::string full = std::string("compare/") + name + "/equal";
        benchmark::RegisterBenchmark(full.c_str(), run_compare, compare)
            ->RangeMultiplier(2)
            ->Range(64, int64_t{1} << 20);
    }
}

// ---- Random sizes over many buffers ----

// The destination buffers and, 2 KiB further on (see kRegion), the source buffers: 64 KiB each,
// more than a level-1 data cache of 32 or 48 KiB holds, far less than a level-2 cache.
constexpr size_t kPool = 64 * 1024;
alignas(4096) uint8_t pools[2 * kPool + 2048];
uint8_t *const dest_pool = pools;
uint8_t *const src_pool = pools + kPool + 2048;

// One call: offsets of dest and src in their pools, and the size.
struct Call {
    uint16_t dest;
    uint16_t src;
    uint16_t bytes;
};

struct Sequence {
    size_t max;   // each buffer's capacity, and the largest size
    size_t bytes; // the sum of the sizes
    std::vector<Call> calls;
};

// A small fixed-seed generator (SplitMix64), the same on every compiler and C++ library.
struct Random {
    uint64_t state;
    uint64_t next()
    {
        uint64_t z = (state += 0x9E3779B97F4A7C15u);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        return z ^ (z >> 31);
    }
    // Uniform in [0, n).
    size_t below(size_t n) { return static_cast<size_t>((next() >> 32) * n >> 32); }
};

// The sequence's length: a processor's branch predictors learn a sequence that repeats soon
// enough, and then its sizes no longer count as random. On an AMD Zen 5, sequences of up to
// 16384 calls of memset_s of 1-16 B ran at nearly the speed of one size (about 5 ns a call);
// from 32768 calls every size's branch was guessed afresh (9 to 10 ns a call, while glibc's
// memset, which takes no branch on the size, stayed at 4.4 ns). With 6 bytes a call the
// sequence (384 KiB) and both pools still fit a level-2 cache of 512 KiB.
constexpr size_t kCalls = 65536;

// The buffers of a pool lie one per slot of max + 64 bytes, each at an offset of 0 to 63 bytes
// into its slot; every call takes a dest buffer, a src buffer and a size in [1, max] at random.
Sequence make_sequence(size_t max)
{
    Random r{max};
    const size_t slot = max + 64;
    std::vector<uint16_t> starts(kPool / slot);
    for (size_t i = 0; i < starts.size(); ++i)
        starts[i] = static_cast<uint16_t>(i * slot + r.below(64));
    Sequence s{max, 0, {}};
    for (size_t i = 0; i < kCalls; ++i) {
        const Call c{starts[r.below(starts.size())], starts[r.below(starts.size())],
                     static_cast<uint16_t>(1 + r.below(max))};
        s.bytes += c.bytes;
        s.calls.push_back(c);
    }
    return s;
}

void run_random(benchmark::State &state, Op op, const Sequence *s)
{
    const Call *calls = s->calls.data();
    const size_t count = s->calls.size();
    const size_t dmax = s->max;
    time_calls(
        state,
        [=] {
            for (size_t i = 0; i < count; ++i)
                op(dest_pool + calls[i].dest, dmax, src_pool + calls[i].src, calls[i].bytes);
        },
        s->bytes);
}

// The byte functions, on the random sequences (which take no layouts: the kinds are unused).
constexpr Entry kRandom[] = {
    {"memcpy_s", CHECKED_COPY(memcpy_s, uint8_t), bytewise},
    {"memcpy", op_memcpy, bytewise},
    {"memmove_s", CHECKED_COPY(memmove_s, uint8_t), bytewise},
    {"memmove", op_memmove, bytewise},
    {"memset_s", CHECKED_FILL(memset_s, uint8_t), fill_bytes},
    {"memset", op_memset, fill_bytes},
};
constexpr size_t kRandomMax[] = {16, 64, 256, 2048};

void register_random()
{
    static std::vector<Sequence> sequences;
    for (size_t max : kRandomMax)
        sequences.push_back(make_sequence(max));
    for (const Sequence &s : sequences)
        for (const Entry &e : kRandom) {
            const std::string name =
                std::string("random/") + e.name + "/many/" + std::to_string(s.max);
            benchmark::RegisterBenchmark(name.c_str(), run_random, e.op, &s);
        }
}

// ---- Constant sizes ----

template <size_t N>
struct Object {
    unsigned char bytes[N];
};
template <size_t N>
alignas(64) Object<N> object_a;
template <size_t N>
alignas(64) Object<N> object_b;

// v, kept in a register as a caller that tests it would keep it. (benchmark::DoNotOptimize lets
// clang store it to the stack instead, every call: a second store a call on the C library's
// side, whose functions return a pointer, while the checked side's constant status stayed in a
// register.)
template <typename T>
inline void keep(T v)
{
    asm volatile("" : : "r"(v));
}

// Each side of a constant-size ratio: the call as a user writes it, with a and b the objects.
// The status (or the pointer the C library's function returns) is kept.
#define CONSTANT_CALL(Side, function, call)                                                      \
    struct Side {                                                                                \
        static constexpr const char *name = function;                                            \
        template <typename T>                                                                    \
        static void run(T &a, [[maybe_unused]] const T &b)                                       \
        {                                                                                        \
            keep(call);                                                                          \
        }                                                                                        \
    };
CONSTANT_CALL(MemcpyS, "memcpy_s", memcpy_s(&a, sizeof a, &b, sizeof b))
CONSTANT_CALL(Memcpy, "memcpy", memcpy(&a, &b, sizeof a))
CONSTANT_CALL(MemmoveS, "memmove_s", memmove_s(&a, sizeof a, &b, sizeof b))
CONSTANT_CALL(Memmove, "memmove", memmove(&a, &b, sizeof a))
CONSTANT_CALL(MemsetS, "memset_s", memset_s(&a, sizeof a, 0, sizeof a))
CONSTANT_CALL(Memset, "memset", memset(&a, 0, sizeof a))

// p, with its value unknown to the compiler. The asm holds no instruction; what it costs is the
// move of p into the register its use wants, one per use, the same on both sides of a ratio.
// (Hiding a variable that the loop keeps instead made GCC copy it there and back every
// iteration where the loop holds a call, as the checked side's rare path does: four moves a
// call on that side only.)
template <typename T>
inline T *hidden(T *p)
{
    asm volatile("" : "+r"(p));
    return p;
}

template <typename Side, size_t N>
void run_named(benchmark::State &state)
{
    time_calls(state, [] { Side::run(object_a<N>, object_b<N>); }, N);
}

template <typename Side, size_t N>
void run_pointer(benchmark::State &state)
{
    time_calls(state, [] { Side::run(*hidden(&object_a<N>), *hidden(&object_b<N>)); }, N);
}

template <typename Side, size_t... N>
void register_constant()
{
    const std::string prefix = std::string("constant/") + Side::name + "/";
    (benchmark::RegisterBenchmark((prefix + "named/" + std::to_string(N)).c_str(),
                                  run_named<Side, N>),
     ...);
    (benchmark::RegisterBenchmark((prefix + "pointer/" + std::to_string(N)).c_str(),
                                  run_pointer<Side, N>),
     ...);
}

// ---- Calls into the library and within the program ----

using Handler = void (*)(const char *, void *, errno_t);

// A function of the program's own that does what ignore_handler_s does: nothing.
[[gnu::noinline]] void ignore_in_program(const char *, void *, errno_t)
{
    asm volatile("");
}

void run_call(benchmark::State &state, Handler handler)
{
    for (auto _ : state) {
        hidden(handler)(nullptr, nullptr, 0);
    }
}

void register_calls()
{
    benchmark::RegisterBenchmark("call/library", run_call, &ignore_handler_s);
    benchmark::RegisterBenchmark("call/program", run_call, &ignore_in_program);
}

// ---- What the run was measured on ----

std::string trimmed(std::string s)
{
    const size_t first = s.find_first_not_of(' ');
    const size_t last = s.find_last_not_of(' ');
    return first == std::string::npos ? std::string() : s.substr(first, last - first + 1);
}

std::string cache_size(long bytes)
{
    if (bytes <= 0)
        return "unknown";
    if (bytes % (1 << 20) == 0)
        return std::to_string(bytes >> 20) + " MiB";
    return std::to_string(bytes >> 10) + " KiB";
}

void add_machine_context()
{
    std::string model = "unknown";
    std::string present, absent;
#if defined(__x86_64__) || defined(__i386__)
    unsigned a, b, c, d;
    if (__get_cpuid(0x80000000u, &a, &b, &c, &d) && a >= 0x80000004u) {
        char brand[49] = {};
        for (unsigned leaf = 0; leaf < 3; ++leaf) {
            __get_cpuid(0x80000002u + leaf, &a, &b, &c, &d);
            const unsigned regs[4] = {a, b, c, d};
            memcpy(brand + 16 * leaf, regs, 16);
        }
        model = trimmed(brand);
    }
    if (__get_cpuid(1, &a, &b, &c, &d)) {
        const unsigned base_family = (a >> 8) & 0xF;
        unsigned family = base_family, cpu_model = (a >> 4) & 0xF;
        if (base_family == 0xF)
            family += (a >> 20) & 0xFF;
        if (base_family == 0xF || base_family == 0x6)
            cpu_model += ((a >> 16) & 0xF) << 4;
        std::string signature = "family ";
        signature += std::to_string(family) + " model " + std::to_string(cpu_model) +
                     " stepping " + std::to_string(a & 0xF);
        benchmark::AddCustomContext("cpu_signature", signature);
    }
    // The vector features as the library's resolvers and the C library test them (with the
    // operating system's support for the registers), then the fast-string features that decide
    // between rep movsb / rep stosb and vector loops, which only cpuid reports.
    __builtin_cpu_init();
    const std::pair<const char *, bool> features[] = {
        {"avx2", __builtin_cpu_supports("avx2")},
        {"bmi", __builtin_cpu_supports("bmi")},
        {"bmi2", __builtin_cpu_supports("bmi2")},
        {"fma", __builtin_cpu_supports("fma")},
        {"avx512f", __builtin_cpu_supports("avx512f")},
        {"avx512bw", __builtin_cpu_supports("avx512bw")},
        {"avx512dq", __builtin_cpu_supports("avx512dq")},
        {"avx512vl", __builtin_cpu_supports("avx512vl")},
        {"erms", __get_cpuid_count(7, 0, &a, &b, &c, &d) && (b >> 9 & 1)},
        {"fsrm", __get_cpuid_count(7, 0, &a, &b, &c, &d) && (d >> 4 & 1)},
    };
    for (const auto &[name, has] : features) {
        std::string &list = has ? present : absent;
        if (!list.empty())
            list += ' ';
        list += name;
    }
#endif
    benchmark::AddCustomContext("cpu_model", model);
    benchmark::AddCustomContext("cpu_features", present);
    benchmark::AddCustomContext("cpu_features_absent", absent);
    // The kernel variant that the library's resolvers choose from those features.
    namespace cm = checked_mem::detail;
    const cm::Variant variant = cm::variant_for(cm::cpu_features());
    benchmark::AddCustomContext("checked_mem_kernels", cm::variant_name(variant));
    // From which length that variant's long fills run rep stosq: x86-64-v3's from the size of
    // the last-level cache, as cpuid describes it.
    const size_t cache = cm::cpu_last_level_cache();
    std::string rep_stos = "never";
    if (cm::uses_rep_strings(variant)) {
        const bool v3 = cm::level_of(variant) == cm::Level::v3;
        rep_stos = std::to_string(v3 ? cm::v3_rep_stos_from(cache) : cm::kRepStosFrom) + " B";
        if (v3)
            rep_stos += cache != 0 ? " (the last-level cache)" : " (no cache described)";
    }
    benchmark::AddCustomContext("checked_mem_fill_rep_stos_from", rep_stos);
#if defined(_SC_LEVEL1_DCACHE_SIZE)
    std::string caches = "L1d ";
    caches += cache_size(sysconf(_SC_LEVEL1_DCACHE_SIZE)) + ", L2 " +
              cache_size(sysconf(_SC_LEVEL2_CACHE_SIZE)) + ", L3 " +
              cache_size(sysconf(_SC_LEVEL3_CACHE_SIZE));
    // glibc may count a whole package's L3 where each core reaches only its own share: the
    // last level as cpuid describes it to the core, which the library's fills are sized to.
    if (cache != 0)
        caches += " (" + cache_size(static_cast<long>(cache)) + " as cpuid describes it)";
    benchmark::AddCustomContext("cache_sizes", caches);
#endif
#if defined(__GLIBC__)
    benchmark::AddCustomContext("c_library", std::string("glibc ") + gnu_get_libc_version());
#endif
#if defined(__clang__)
    benchmark::AddCustomContext("compiler", trimmed("clang " __clang_version__));
#elif defined(__GNUC__)
    benchmark::AddCustomContext("compiler", trimmed("GCC " __VERSION__));
#endif
    benchmark::AddCustomContext("checked_mem_library", CHECKED_MEM_BENCH_LINKAGE);
}

} // namespace

int main(int argc, char **argv)
{
    // Every page written once before any timing, so that no benchmark pays for first touches.
    memset(arena, 1, sizeof arena);
    memset(pools, 1, sizeof pools);
    register_sizes("copy", kCopies);
    register_sizes("fill", kFills);
    register_random();
    register_compares();
    register_constant<MemcpyS, 8, 16, 32, 64, 128>();
    register_constant<Memcpy, 8, 16, 32, 64, 128>();
    register_constant<MemmoveS, 8, 16, 32, 64, 128>();
    register_constant<Memmove, 8, 16, 32, 64, 128>();
    register_constant<MemsetS, 8, 16, 32, 64, 128>();
    register_constant<Memset, 8, 16, 32, 64, 128>();
    register_calls();
    add_machine_context();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

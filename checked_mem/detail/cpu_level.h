// The kernels' variants and which one this processor runs: the one question the resolvers ask,
// and the one answer the tests use to skip a variant's build that this processor cannot run.
// Internal: not installed.
//
// A variant is a vector level and, for the vector levels, whether long copies and fills use
// rep movsb / rep stosq: the C library's own selection asks the same two questions (the vector
// width, and ERMS or FSRM for the string instructions). Without ERMS or FSRM those instructions
// run far below the vector loops (an AMD Zen 2: copies of 256 KiB to 1 MiB at 0.41 to 0.54 times
// memcpy with rep movsb, 1.00 to 1.01 with the vector loop from 16 KiB to 8 MiB).
#ifndef CHECKED_MEM_DETAIL_CPU_LEVEL_H
#define CHECKED_MEM_DETAIL_CPU_LEVEL_H

#include "platform.h"

#include <stddef.h>

#if defined(__x86_64__) && defined(__GNUC__)
#include <cpuid.h>
#endif

namespace checked_mem::detail {

enum class Level { portable, v3, v4 };

// Every variant the kernels are built in; an _erms variant uses rep movsb and rep stosq for long
// runs (see thresholds.h), the others never.
enum class Variant { portable, v3, v3_erms, v4, v4_erms };

// What decides the variant: the vector level the processor runs, and whether it runs the string
// instructions fast.
struct CpuFeatures {
    Level level;
    bool erms; // ERMS (enhanced rep movsb / stosb) or FSRM (fast short rep movsb)
};

// The variant for a processor with these features: the string instructions only where they are
// fast, and never at the portable level (the CPUs without AVX2 were never measured with them).
constexpr Variant variant_for(CpuFeatures f)
{
    switch (f.level) {
    case Level::v4: return f.erms ? Variant::v4_erms : Variant::v4;
    case Level::v3: return f.erms ? Variant::v3_erms : Variant::v3;
    default: return Variant::portable;
    }
}

constexpr Level level_of(Variant v)
{
    return v == Variant::v4 || v == Variant::v4_erms   ? Level::v4
           : v == Variant::v3 || v == Variant::v3_erms ? Level::v3
                                                       : Level::portable;
}

constexpr bool uses_rep_strings(Variant v)
{
    return v == Variant::v4_erms || v == Variant::v3_erms;
}

// A variant's name and what it runs, for a report of the choice.
constexpr const char *variant_name(Variant v)
{
    switch (v) {
    case Variant::v4_erms: return "v4_erms: x86-64-v4 vectors, rep movsb/stosq for long runs";
    case Variant::v4: return "v4: x86-64-v4 vectors, no string instructions";
    case Variant::v3_erms: return "v3_erms: x86-64-v3 vectors, rep movsb/stosq for long runs";
    case Variant::v3: return "v3: x86-64-v3 vectors, no string instructions";
    default: return "portable: kernels for any target";
    }
}

// The level of a processor that runs x86-64-v3 (v3) and x86-64-v4 (v4, which has v3 too): the
// highest.
constexpr Level level_from(bool v3, bool v4)
{
    return v4 ? Level::v4 : v3 ? Level::v3 : Level::portable;
}

// Whether cpuid leaf 7 (subleaf 0), by its ebx and edx, reports ERMS (ebx bit 9) or FSRM (edx
// bit 4): either one makes the string instructions fast.
constexpr bool erms_from_cpuid(unsigned ebx, unsigned edx)
{
    return ((ebx >> 9) & 1) != 0 || ((edx >> 4) & 1) != 0;
}

#if defined(__x86_64__) && defined(__GNUC__)
// The features of each level that its kernels' code may use, as the compiler's own
// -march=x86-64-v3 / -v4 enable them. Safe in an ifunc resolver: it calls nothing that needs
// relocations or an initialised runtime.
CHECKED_MEM_INLINE Level cpu_level()
{
    __builtin_cpu_init();
#if defined(__clang__)
    // clang names no levels here; these are the features of theirs that the kernels use.
    const bool v3 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
                    __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("fma");
    const bool v4 = v3 && __builtin_cpu_supports("avx512f") &&
                    __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512dq") &&
                    __builtin_cpu_supports("avx512vl");
#else
    const bool v3 = __builtin_cpu_supports("x86-64-v3");
    const bool v4 = __builtin_cpu_supports("x86-64-v4");
#endif
    return level_from(v3, v4);
}

// ERMS or FSRM, which only cpuid reports. A build that
// runs no string instructions (a sanitized one, see platform.h) asks nothing and answers no.
CHECKED_MEM_INLINE bool cpu_erms()
{
#if !defined(CHECKED_MEM_HAVE_REP_STRINGS)
    return false;
#else
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid_count(7, 0, &a, &b, &c, &d))
        return false;
    return erms_from_cpuid(b, d);
#endif
}

// The size in bytes of the processor's last-level cache: the highest level of data or unified
// cache that cpuid describes (leaf 4 on Intel, leaf 0x8000001D on AMD), or 0 where it describes
// none. Each description gives ways, partitions, line size and sets, each less one.
CHECKED_MEM_INLINE size_t cpu_last_level_cache()
{
    const unsigned leaves[] = {4u, 0x8000001Du};
    for (unsigned leaf : leaves) {
        // (GCC's __get_cpuid_max answers unsigned, clang's int.)
        if (static_cast<unsigned>(__get_cpuid_max(leaf & 0x80000000u, nullptr)) < leaf)
            continue;
        unsigned highest = 0;
        size_t bytes = 0;
        for (unsigned index = 0; index < 16; ++index) {
            unsigned a = 0, b = 0, c = 0, d = 0;
            __cpuid_count(leaf, index, a, b, c, d);
            const unsigned type = a & 0x1F, level = (a >> 5) & 0x7;
            if (type == 0) // no further caches
                break;
            if (type == 2 || level <= highest) // an instruction cache, or not a higher level
                continue;
            highest = level;
            bytes = size_t{(b >> 22) + 1} * (((b >> 12) & 0x3FF) + 1) * ((b & 0xFFF) + 1) *
                    (size_t{c} + 1);
        }
        if (bytes != 0)
            return bytes;
    }
    return 0;
}
#else
CHECKED_MEM_INLINE Level cpu_level() { return Level::portable; }
CHECKED_MEM_INLINE bool cpu_erms() { return false; }
CHECKED_MEM_INLINE size_t cpu_last_level_cache() { return 0; }
#endif

CHECKED_MEM_INLINE CpuFeatures cpu_features() { return {cpu_level(), cpu_erms()}; }

// The function of variant v, from one of each variant.
template <typename F>
CHECKED_MEM_INLINE F pick_for(Variant v, F v4_erms, F v4, F v3_erms, F v3, F portable)
{
    switch (v) {
    case Variant::v4_erms: return v4_erms;
    case Variant::v4: return v4;
    case Variant::v3_erms: return v3_erms;
    case Variant::v3: return v3;
    default: return portable;
    }
}

// The variant that this processor runs: what every resolver picks.
CHECKED_MEM_INLINE Variant variant_in_use() { return variant_for(cpu_features()); }

} // namespace checked_mem::detail

#endif // CHECKED_MEM_DETAIL_CPU_LEVEL_H

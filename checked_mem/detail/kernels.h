// The kernels' entries, behind the primitives and the checked functions; defined in
// kernels.cpp, once per variant (detail/cpu_level.h). Internal: not installed.
//
// Each entry is one symbol, hidden in a shared build. With dispatch an exported primitive is an
// ifunc over the variants' entries of its kernel (mem_prim.cpp), and without it a jump into the
// one variant's entry; the checked functions' rules in order reach their kernel with a direct
// call (or jump). Nothing reaches an entry through the PLT entry of another exported function.
// (A checked function's success path runs the entry's inline form in place,
// detail/inline_entries.h.) Lengths count elements of the entry's width.
#ifndef CHECKED_MEM_DETAIL_KERNELS_H
#define CHECKED_MEM_DETAIL_KERNELS_H

#include "cpu_level.h"
#include "platform.h"

#include <checked_mem/checked_mem.h>

#include <stdint.h>

#if defined(__GNUC__)
#define CHECKED_MEM_INTERNAL __attribute__((visibility("hidden")))
#else
#define CHECKED_MEM_INTERNAL
#endif

// The entries: X(entry, the variant's kernel, parameters, arguments) for each. Every kernel
// returns MEM_OK, the status of a checked function's success path, and ends in keep_stores on
// its destination.
// - Fills: write value into len elements from d.
// - Moves: equal to a copy through a temporary buffer, also when the ranges overlap.
//   move_bytes_kernel is mem_prim_move's (at the portable level words where the addresses
//   allow), move8_kernel mem_prim_move8's (there byte steps); on the vector levels both are the
//   same code.
// - Copies for ranges that do not overlap, always upward, with no direction choice; the byte
//   copy steps as move_bytes_kernel does.
#define CHECKED_MEM_KERNEL_ENTRIES(X)                                                           \
    X(set_bytes_kernel, set_bytes, (uint8_t * d, uint32_t len, uint8_t value), (d, len, value)) \
    X(set16_kernel, set, (uint16_t * d, uint32_t len, uint16_t value), (d, len, value))         \
    X(set32_kernel, set, (uint32_t * d, uint32_t len, uint32_t value), (d, len, value))         \
    X(move_bytes_kernel, move_bytes, (uint8_t * d, const uint8_t *s, uint32_t len), (d, s, len)) \
    X(move8_kernel, move, (uint8_t * d, const uint8_t *s, uint32_t len), (d, s, len))           \
    X(move16_kernel, move, (uint16_t * d, const uint16_t *s, uint32_t len), (d, s, len))        \
    X(move32_kernel, move, (uint32_t * d, const uint32_t *s, uint32_t len), (d, s, len))        \
    X(copy_bytes_kernel, copy_bytes, (uint8_t * d, const uint8_t *s, uint32_t len), (d, s, len)) \
    X(copy16_kernel, copy, (uint16_t * d, const uint16_t *s, uint32_t len), (d, s, len))        \
    X(copy32_kernel, copy, (uint32_t * d, const uint32_t *s, uint32_t len), (d, s, len))

namespace checked_mem::detail {

// Tells the compiler that the memory at p may be read after this point, by code it cannot see.
// Stores to it before this point are therefore never removed as dead, not even when the object
// is dead after the call, the library is inlined into the caller, or the whole program is
// optimised at link time. No instruction is emitted.
inline void keep_stores(const void *p)
{
    __asm__ __volatile__("" : : "r"(p) : "memory");
}

// The entries of each variant: code built for one variant (a checked function's rules in order)
// reaches them with a direct call or jump.
template <Variant V>
struct Entries;
#define CHECKED_MEM_DECLARE_ENTRY(entry, kernel, params, args)                                  \
    CHECKED_MEM_INTERNAL static errno_t entry params;
#define CHECKED_MEM_DECLARE_ENTRIES(variant)                                                    \
    template <>                                                                                 \
    struct Entries<Variant::variant> {                                                          \
        CHECKED_MEM_KERNEL_ENTRIES(CHECKED_MEM_DECLARE_ENTRY)                                   \
    };
CHECKED_MEM_DECLARE_ENTRIES(portable)
CHECKED_MEM_DECLARE_ENTRIES(v3)
CHECKED_MEM_DECLARE_ENTRIES(v3_erms)
CHECKED_MEM_DECLARE_ENTRIES(v4)
CHECKED_MEM_DECLARE_ENTRIES(v4_erms)
#undef CHECKED_MEM_DECLARE_ENTRIES
#undef CHECKED_MEM_DECLARE_ENTRY

#if CHECKED_MEM_USE_DISPATCH

// What a resolver is: hidden, and not instrumented, since the loader runs it before the
// sanitizers' runtime is set up. With clang also used, which changes nothing in an object file
// (its ifunc keeps it anyway): clang 14's link-time optimisation otherwise takes a resolver in
// only through its ifunc, and then leaves every call from the versions it returns to a function
// of external linkage (the rules in order, the kernels' entries) undefined, so the link fails;
// ThinLTO drops such a resolver, and its ifunc with it. A used resolver is linked as any other
// function is.
#if defined(__clang__)
#define CHECKED_MEM_RESOLVER                                                                    \
    __attribute__((visibility("hidden"), used,                                                  \
                   no_sanitize("address", "undefined", "coverage")))
#else
#define CHECKED_MEM_RESOLVER                                                                    \
    __attribute__((visibility("hidden"), no_sanitize("address", "undefined")))
#endif

// What gives a function's version of any variant, for its resolver (once, as the library
// loads) and the tests: cold, so that it sits apart from the kernels and adding one moves none
// of them.
#define CHECKED_MEM_VERSION_TABLE __attribute__((cold))

#else // one variant, chosen by the compiler's flags

// The string instructions in a build without dispatch: used unless CHECKED_MEM_REP_STRINGS=0,
// as the processor's features are not known when it is compiled; never in a sanitized build.
#if !defined(CHECKED_MEM_REP_STRINGS)
#define CHECKED_MEM_REP_STRINGS 1
#endif
#if CHECKED_MEM_REP_STRINGS && defined(CHECKED_MEM_HAVE_REP_STRINGS)
#define CHECKED_MEM_BUILT_ERMS true
#else
#define CHECKED_MEM_BUILT_ERMS false
#endif

#if defined(__x86_64__) && defined(__AVX512BW__) && defined(__AVX512VL__)
inline constexpr Variant kBuiltVariant = variant_for({Level::v4, CHECKED_MEM_BUILT_ERMS});
#elif defined(__x86_64__) && defined(__AVX2__)
inline constexpr Variant kBuiltVariant = variant_for({Level::v3, CHECKED_MEM_BUILT_ERMS});
#else
inline constexpr Variant kBuiltVariant = Variant::portable;
#endif

#endif

// The variant whose kernels the primitives and the checked functions run, by variant_name: with
// dispatch the one the resolvers choose, else the one built.
CHECKED_MEM_INTERNAL const char *kernels_in_use();

} // namespace checked_mem::detail

#endif // CHECKED_MEM_DETAIL_KERNELS_H

// The one place that instantiates kernels: each entry of detail/kernels.h, for each variant this
// build has, and with dispatch the ifunc that picks a variant once per process.
//
// With dispatch (x86-64 with glibc, see detail/platform.h), every entry is compiled for each
// variant of detail/cpu_level.h: x86-64-v4 (64-byte chunks) and x86-64-v3 (32-byte chunks), each
// with and without the string instructions, and the portable level, each with its own target
// attribute; the loader asks the entry's resolver which one this processor runs. Without it, the
// variant is the one the compiler's flags target (a -march=x86-64-v3 or -march=native build gets
// vector kernels, any other target the portable ones) and CHECKED_MEM_REP_STRINGS.

#include "detail/cpu_level.h"
#include "detail/kernels.h"
#include "detail/platform.h"
#include "detail/portable_kernels.h"
#include "detail/thresholds.h"
#include "detail/vector_kernels.h"

#include <checked_mem/checked_mem.h>

#include <stdint.h>

namespace cm = checked_mem::detail;

namespace {

// The end of every entry: its stores are never elided, and it reports success.
CHECKED_MEM_INLINE errno_t finish(const void *d)
{
    cm::keep_stores(d);
    return MEM_OK;
}

// One of two types, without a C++ standard library header: the library builds against a C
// library's headers alone.
template <bool First, typename A, typename B>
struct Either {
    using type = B;
};
template <typename A, typename B>
struct Either<true, A, B> {
    using type = A;
};

// The kernels of each variant: a vector level's chunk width, and whether it uses the string
// instructions.
template <cm::Variant V>
using KernelsOf = typename Either<
    cm::level_of(V) == cm::Level::portable, cm::PortableLevel,
    cm::VectorLevel<cm::level_of(V) == cm::Level::v4 ? cm::kV4Chunk : cm::kV3Chunk,
                    cm::uses_rep_strings(V)>>::type;

} // namespace

// An entry of variant V, compiled with the target attribute `target`.
#define CHECKED_MEM_DEFINE_ENTRY(entry, kernel, params, args)                                   \
    CHECKED_MEM_TARGET errno_t cm::Entries<CHECKED_MEM_VARIANT>::entry params                   \
    {                                                                                           \
        KernelsOf<CHECKED_MEM_VARIANT>::kernel args;                                      \
        return finish(d);                                                                       \
    }

#if CHECKED_MEM_USE_DISPATCH

#if defined(__clang__)
// clang splits 64-byte vectors in two unless told that the function may use 512-bit ones.
#define CHECKED_MEM_TARGET __attribute__((target("arch=x86-64-v4"), min_vector_width(512)))
#else
#define CHECKED_MEM_TARGET __attribute__((target("arch=x86-64-v4")))
#endif
#define CHECKED_MEM_VARIANT cm::Variant::v4_erms
CHECKED_MEM_KERNEL_ENTRIES(CHECKED_MEM_DEFINE_ENTRY)
#undef CHECKED_MEM_VARIANT
#define CHECKED_MEM_VARIANT cm::Variant::v4
CHECKED_MEM_KERNEL_ENTRIES(CHECKED_MEM_DEFINE_ENTRY)
#undef CHECKED_MEM_VARIANT
#undef CHECKED_MEM_TARGET

#define CHECKED_MEM_TARGET __attribute__((target("arch=x86-64-v3")))
#define CHECKED_MEM_VARIANT cm::Variant::v3_erms
CHECKED_MEM_KERNEL_ENTRIES(CHECKED_MEM_DEFINE_ENTRY)
#undef CHECKED_MEM_VARIANT
#define CHECKED_MEM_VARIANT cm::Variant::v3
CHECKED_MEM_KERNEL_ENTRIES(CHECKED_MEM_DEFINE_ENTRY)
#undef CHECKED_MEM_VARIANT
#undef CHECKED_MEM_TARGET

#define CHECKED_MEM_TARGET
#define CHECKED_MEM_VARIANT cm::Variant::portable
CHECKED_MEM_KERNEL_ENTRIES(CHECKED_MEM_DEFINE_ENTRY)
#undef CHECKED_MEM_VARIANT
#undef CHECKED_MEM_TARGET

#define CHECKED_MEM_DEFINE_IFUNC(entry, kernel, params, args)                                   \
    extern "C" CHECKED_MEM_RESOLVER decltype(&cm::Entries<cm::Variant::portable>::entry)        \
        checked_mem_resolve_##entry()                                                           \
    {                                                                                           \
        using V = cm::Variant;                                                                  \
        return cm::pick(cm::Entries<V::v4_erms>::entry, cm::Entries<V::v4>::entry,              \
                        cm::Entries<V::v3_erms>::entry, cm::Entries<V::v3>::entry,              \
                        cm::Entries<V::portable>::entry);                                       \
    }                                                                                           \
    errno_t cm::entry params __attribute__((ifunc("checked_mem_resolve_" #entry)));
CHECKED_MEM_KERNEL_ENTRIES(CHECKED_MEM_DEFINE_IFUNC)

const char *cm::kernels_in_use()
{
    return variant_name(variant_for(cpu_features()));
}

#else // one variant, chosen by the compiler's flags

#define CHECKED_MEM_TARGET
#define CHECKED_MEM_VARIANT cm::kBuiltVariant
CHECKED_MEM_KERNEL_ENTRIES(CHECKED_MEM_DEFINE_ENTRY)
#undef CHECKED_MEM_VARIANT
#undef CHECKED_MEM_TARGET

const char *cm::kernels_in_use()
{
    return variant_name(kBuiltVariant);
}

#endif

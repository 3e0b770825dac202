// Every kernel entry of detail/kernels.h as an inline function of its variant, for the code that
// runs a kernel in place: kernels.cpp compiles them out of line as the entries, and each checked
// function inlines its own behind its combined test (detail/checked_rules.h), so that its
// success path is one function, with no jump into a second. An inline entry of a vector variant
// compiles only into a function that targets the variant's level: with dispatch, one that
// carries CHECKED_MEM_TARGET_V4 or CHECKED_MEM_TARGET_V3. Internal: not installed.
#ifndef CHECKED_MEM_DETAIL_INLINE_ENTRIES_H
#define CHECKED_MEM_DETAIL_INLINE_ENTRIES_H

#include "cpu_level.h"
#include "kernels.h"
#include "platform.h"
#include "portable_kernels.h"
#include "thresholds.h"
#include "vector_kernels.h"

#include <checked_mem/checked_mem.h>

#include <stdint.h>

#if CHECKED_MEM_USE_DISPATCH
// The target attributes of the vector levels' variants, which their code is compiled with.
#if defined(__clang__)
// clang splits 64-byte vectors in two unless told that the function may use 512-bit ones.
#define CHECKED_MEM_TARGET_V4 __attribute__((target("arch=x86-64-v4"), min_vector_width(512)))
#else
#define CHECKED_MEM_TARGET_V4 __attribute__((target("arch=x86-64-v4")))
#endif
#define CHECKED_MEM_TARGET_V3 __attribute__((target("arch=x86-64-v3")))
#endif

namespace checked_mem::detail {

// The end of every entry: its stores are never elided, and it reports success.
CHECKED_MEM_INLINE errno_t finish(const void *d)
{
    keep_stores(d);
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
template <Variant V>
using KernelsOf = typename Either<
    level_of(V) == Level::portable, PortableLevel,
    VectorLevel<level_of(V) == Level::v4 ? kV4Chunk : kV3Chunk, uses_rep_strings(V)>>::type;

// The entries of variant V, each its kernel, then finish.
template <Variant V>
struct InlineEntries {
#define CHECKED_MEM_INLINE_ENTRY(entry, kernel, params, args)                                   \
    static CHECKED_MEM_INLINE errno_t entry params                                              \
    {                                                                                           \
        KernelsOf<V>::kernel args;                                                              \
        return finish(d);                                                                       \
    }
    CHECKED_MEM_KERNEL_ENTRIES(CHECKED_MEM_INLINE_ENTRY)
#undef CHECKED_MEM_INLINE_ENTRY
};

} // namespace checked_mem::detail

#endif // CHECKED_MEM_DETAIL_INLINE_ENTRIES_H

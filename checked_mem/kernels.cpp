// The one place that instantiates kernels: each entry of detail/kernels.h, for each level this
// build has, and with dispatch the ifunc that picks a level once per process.
//
// With dispatch (x86-64 with glibc, see detail/platform.h), every entry is compiled for
// x86-64-v4 (64-byte chunks), x86-64-v3 (32-byte chunks) and the portable level, each with its
// own target attribute, and the loader asks the entry's resolver which one this processor runs.
// Without it, the level is the one the compiler's flags target: a -march=x86-64-v3 or
// -march=native build gets vector kernels, any other target the portable ones.

#include "detail/cpu_level.h"
#include "detail/kernels.h"
#include "detail/platform.h"
#include "detail/portable_kernels.h"
#include "detail/thresholds.h"
#include "detail/vector_kernels.h"

#include <checked_mem/checked_mem.h>

#include <stdint.h>

namespace {

// The end of every entry: its stores are never elided, and it reports success.
CHECKED_MEM_INLINE errno_t finish(const void *d)
{
    checked_mem::detail::keep_stores(d);
    return MEM_OK;
}

} // namespace

// The entries: X(entry, the level's kernel, parameters, arguments) for each. Every level has
// the same kernels (detail/vector_kernels.h, detail/portable_kernels.h).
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

// An entry of the level `Kernels` in scope, compiled with the target attribute CHECKED_MEM_TARGET.
#define CHECKED_MEM_DEFINE_ENTRY(entry, kernel, params, args)                                   \
    CHECKED_MEM_TARGET errno_t entry params                                                     \
    {                                                                                           \
        Kernels::kernel args;                                                                   \
        return finish(d);                                                                       \
    }

namespace cm = checked_mem::detail;

#if CHECKED_MEM_USE_DISPATCH

namespace {

#if defined(__clang__)
// clang splits 64-byte vectors in two unless told that the function may use 512-bit ones.
#define CHECKED_MEM_TARGET __attribute__((target("arch=x86-64-v4"), min_vector_width(512)))
#else
#define CHECKED_MEM_TARGET __attribute__((target("arch=x86-64-v4")))
#endif
namespace v4_kernels {
using Kernels = cm::VectorLevel<cm::kV4Chunk>;
CHECKED_MEM_KERNEL_ENTRIES(CHECKED_MEM_DEFINE_ENTRY)
} // namespace v4_kernels
#undef CHECKED_MEM_TARGET

#define CHECKED_MEM_TARGET __attribute__((target("arch=x86-64-v3")))
namespace v3_kernels {
using Kernels = cm::VectorLevel<cm::kV3Chunk>;
CHECKED_MEM_KERNEL_ENTRIES(CHECKED_MEM_DEFINE_ENTRY)
} // namespace v3_kernels
#undef CHECKED_MEM_TARGET

#define CHECKED_MEM_TARGET
namespace portable_kernels {
using Kernels = cm::PortableLevel;
CHECKED_MEM_KERNEL_ENTRIES(CHECKED_MEM_DEFINE_ENTRY)
} // namespace portable_kernels
#undef CHECKED_MEM_TARGET

// The kernel of the level this processor runs.
template <typename F>
CHECKED_MEM_INLINE F pick(F v4, F v3, F portable)
{
    switch (cm::cpu_level()) {
    case cm::Level::v4: return v4;
    case cm::Level::v3: return v3;
    default: return portable;
    }
}

} // namespace

// Resolvers run before the sanitizers' runtime is set up, so they are not instrumented.
#if defined(__clang__)
#define CHECKED_MEM_RESOLVER                                                                    \
    __attribute__((visibility("hidden"), no_sanitize("address", "undefined", "coverage")))
#else
#define CHECKED_MEM_RESOLVER                                                                    \
    __attribute__((visibility("hidden"), no_sanitize("address", "undefined")))
#endif

#define CHECKED_MEM_DEFINE_IFUNC(entry, kernel, params, args)                                   \
    extern "C" CHECKED_MEM_RESOLVER decltype(&portable_kernels::entry)                          \
        checked_mem_resolve_##entry()                                                           \
    {                                                                                           \
        return pick(v4_kernels::entry, v3_kernels::entry, portable_kernels::entry);             \
    }                                                                                           \
    errno_t cm::entry params __attribute__((ifunc("checked_mem_resolve_" #entry)));
CHECKED_MEM_KERNEL_ENTRIES(CHECKED_MEM_DEFINE_IFUNC)

#else // one level, chosen by the compiler's flags

namespace checked_mem::detail {
#if defined(__x86_64__) && defined(__AVX512BW__) && defined(__AVX512VL__)
using Kernels = VectorLevel<kV4Chunk>;
#elif defined(__x86_64__) && defined(__AVX2__)
using Kernels = VectorLevel<kV3Chunk>;
#else
using Kernels = PortableLevel;
#endif
#define CHECKED_MEM_TARGET
CHECKED_MEM_KERNEL_ENTRIES(CHECKED_MEM_DEFINE_ENTRY)
#undef CHECKED_MEM_TARGET
} // namespace checked_mem::detail

#endif

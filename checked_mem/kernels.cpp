// The kernel entries of detail/kernels.h out of line, for the primitives and for the checked
// functions' rules in order: each entry for each variant this build has. (The checked
// functions' success paths run the same kernels in place, from detail/inline_entries.h.)
//
// With dispatch (x86-64 with glibc, see detail/platform.h), every entry is compiled for each
// variant of detail/cpu_level.h: x86-64-v4 (64-byte chunks) and x86-64-v3 (32-byte chunks), each
// with and without the string instructions, and the portable level, each with its own target
// attribute; the primitives' resolvers ask which one this processor runs (mem_prim.cpp). Without
// it, the variant is the one the compiler's flags target (a -march=x86-64-v3 or -march=native
// build gets vector kernels, any other target the portable ones) and CHECKED_MEM_REP_STRINGS.

#include "detail/library_source.h"

#include "detail/inline_entries.h"
#include "detail/kernels.h"

#include <checked_mem/checked_mem.h>

namespace cm = checked_mem::detail;

#if CHECKED_MEM_HAVE_REP_STRINGS
size_t cm::v3_rep_stos_from_in_use = cm::kRepStosFrom;

namespace {
// Sizes x86-64-v3's long fills to this processor's cache before main runs. A fill made before
// (by another library's constructor) runs as it would without a cache size: both paths fill
// exactly, only their speed differs.
[[gnu::constructor]] void size_fills_to_the_cache()
{
    cm::v3_rep_stos_from_in_use = cm::v3_rep_stos_from(cm::cpu_last_level_cache());
}
} // namespace
#endif

// An entry of variant CHECKED_MEM_VARIANT, compiled with CHECKED_MEM_TARGET: its inline form, out
// of line.
#define CHECKED_MEM_DEFINE_ENTRY(entry, kernel, params, args)                                   \
    CHECKED_MEM_TARGET errno_t cm::Entries<CHECKED_MEM_VARIANT>::entry params                   \
    {                                                                                           \
        return cm::InlineEntries<CHECKED_MEM_VARIANT>::entry args;                              \
    }

#if CHECKED_MEM_USE_DISPATCH

#define CHECKED_MEM_TARGET CHECKED_MEM_TARGET_V4
#define CHECKED_MEM_VARIANT cm::Variant::v4_erms
CHECKED_MEM_KERNEL_ENTRIES(CHECKED_MEM_DEFINE_ENTRY)
#undef CHECKED_MEM_VARIANT
#define CHECKED_MEM_VARIANT cm::Variant::v4
CHECKED_MEM_KERNEL_ENTRIES(CHECKED_MEM_DEFINE_ENTRY)
#undef CHECKED_MEM_VARIANT
#undef CHECKED_MEM_TARGET

#define CHECKED_MEM_TARGET CHECKED_MEM_TARGET_V3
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

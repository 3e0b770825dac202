// The seven exported primitives: each one kernel entry, which checks nothing.

#include "detail/library_source.h"

#include "detail/kernels.h"

#include <checked_mem/checked_mem.h>

#include <stdint.h>

namespace cm = checked_mem::detail;

// X(primitive, its entry, the primitive's parameters, the entry's arguments) for each.
#define CHECKED_MEM_PRIMITIVES(X)                                                               \
    X(mem_prim_set, set_bytes_kernel, (void *dest, uint32_t len, uint8_t value),                \
      (static_cast<uint8_t *>(dest), len, value))                                               \
    X(mem_prim_move, move_bytes_kernel, (void *dest, const void *src, uint32_t len),            \
      (static_cast<uint8_t *>(dest), static_cast<const uint8_t *>(src), len))                   \
    X(mem_prim_set16, set16_kernel, (uint16_t * dest, uint32_t len, uint16_t value),            \
      (dest, len, value))                                                                       \
    X(mem_prim_set32, set32_kernel, (uint32_t * dest, uint32_t len, uint32_t value),            \
      (dest, len, value))                                                                       \
    X(mem_prim_move8, move8_kernel, (uint8_t * dest, const uint8_t *src, uint32_t len),         \
      (dest, src, len))                                                                         \
    X(mem_prim_move16, move16_kernel, (uint16_t * dest, const uint16_t *src, uint32_t len),     \
      (dest, src, len))                                                                         \
    X(mem_prim_move32, move32_kernel, (uint32_t * dest, const uint32_t *src, uint32_t len),     \
      (dest, src, len))

#if CHECKED_MEM_USE_DISPATCH

// Each primitive is an ifunc whose resolver returns the entry of the variant this processor
// runs, so that a call passes the caller's PLT entry and lands in the kernel, with no function
// of its own between them. An entry differs from its primitive only in types that x86-64 passes
// alike (a typed pointer for void *, the status MEM_OK in the register of a result the caller
// of a void function never reads), and the loader, not the compiler, binds the two; the cast
// passes through void (*)(), the type that stands for any function. checked_mem_version_<name>
// (hidden) gives the entry of any variant, for the resolver and the tests.
#define CHECKED_MEM_DEFINE_PRIMITIVE(name, entry, params, args)                                 \
    extern "C" CHECKED_MEM_RESOLVER CHECKED_MEM_VERSION_TABLE auto checked_mem_version_##name(  \
        cm::Variant v)->void(*) params                                                          \
    {                                                                                           \
        using V = cm::Variant;                                                                  \
        return reinterpret_cast<void(*) params>(reinterpret_cast<void (*)()>(                   \
            cm::pick_for(v, cm::Entries<V::v4_erms>::entry, cm::Entries<V::v4>::entry,          \
                         cm::Entries<V::v3_erms>::entry, cm::Entries<V::v3>::entry,             \
                         cm::Entries<V::portable>::entry)));                                    \
    }                                                                                           \
    extern "C" CHECKED_MEM_RESOLVER auto checked_mem_resolve_##name()->void(*) params           \
    {                                                                                           \
        return checked_mem_version_##name(cm::variant_in_use());                                \
    }                                                                                           \
    extern "C" void name params __attribute__((ifunc("checked_mem_resolve_" #name)));

#else

// Each primitive is a jump into the one variant's entry.
#define CHECKED_MEM_DEFINE_PRIMITIVE(name, entry, params, args)                                 \
    extern "C" void name params { cm::Entries<cm::kBuiltVariant>::entry args; }

#endif

CHECKED_MEM_PRIMITIVES(CHECKED_MEM_DEFINE_PRIMITIVE)

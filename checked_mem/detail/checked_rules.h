// The rules of every checked function, written once: one template for the copies and the moves
// (which differ only in the overlap rule), one for the fills. Internal: not installed.
#ifndef CHECKED_MEM_DETAIL_CHECKED_RULES_H
#define CHECKED_MEM_DETAIL_CHECKED_RULES_H

#include "compare.h"
#include "inline_entries.h"
#include "kernels.h"

#include <checked_mem/checked_mem.h>

#include <stddef.h>
#include <stdint.h>

namespace checked_mem::detail {

// The handler's message for each rule of a copy or a move, each beginning with the function's
// name. A move never reports the overlap message.
struct CopyMessages {
    const char *dest_null;
    const char *dmax_zero;
    const char *dmax_exceeds_max;
    const char *smax_zero;
    const char *smax_exceeds_dmax;
    const char *src_null;
    const char *overlap;
};

// The messages of copy or move `fn` (a string literal), built at compile time.
#define CHECKED_MEM_COPY_MESSAGES(fn)                                                            \
    ::checked_mem::detail::CopyMessages                                                          \
    {                                                                                            \
        fn ": dest is NULL", fn ": dmax is 0", fn ": dmax exceeds max", fn ": smax is 0",        \
            fn ": smax exceeds dmax", fn ": src is NULL", fn ": overlap undefined"               \
    }

// The handler's message for each rule of a fill.
struct FillMessages {
    const char *dest_null;
    const char *dmax_exceeds_max;
    const char *n_exceeds_dmax;
};

#define CHECKED_MEM_FILL_MESSAGES(fn)                                                            \
    ::checked_mem::detail::FillMessages                                                          \
    {                                                                                            \
        fn ": dest is NULL", fn ": dmax exceeds max", fn ": n exceeds dmax"                      \
    }

// Calls the installed handler, as invoke_safe_mem_constraint_handler does, from inside the
// library: a hidden symbol, so that a shared build reaches it without the PLT.
CHECKED_MEM_INTERNAL void invoke_handler(const char *msg, void *ptr, errno_t error);

// Reports a broken rule: the handler, then the status.
inline errno_t report(const char *msg, errno_t status)
{
    invoke_handler(msg, nullptr, status);
    return status;
}

// Whether the ranges of a copy may overlap: a copy refuses any overlap, a move is exact for
// overlapping ranges in either direction (its primitive equals a copy through a temporary
// buffer).
enum class Overlap { refused, allowed };

// Copies (or moves) smax elements of type T from src to dest, a buffer of dmax elements, after
// checking the rules in order; the first broken one decides. Rules 1 to 3 never touch dest.
// Rules 4 to 7 set all dmax elements to zero with Fill before the handler runs, so the handler
// sees the cleared destination. A move has no rule 7. After rules 3 and 5, dmax and smax fit
// the primitives' 32-bit lengths. Transfer is the kernel that does the work on success (for a copy
// one that copies upward, as its ranges are apart) and returns MEM_OK.
//
// Addresses are compared as integers, and the overlap test subtracts rather than adds, so no
// address arithmetic can wrap: the source counts smax elements, the destination its whole
// capacity of dmax elements.
//
// The rules in order, for a call that breaks one (or that the combined test below could not
// pass). Out of line and cold, so that the checked function itself stays the combined test and
// its kernel. Hidden, as each of these templates is, so that a shared library exports none of
// them even where its build does not make every symbol hidden.
template <typename T, rsize_t Limit, auto Fill, auto Transfer, Overlap Rule>
[[gnu::noinline, gnu::cold]] CHECKED_MEM_INTERNAL errno_t
checked_copy_in_order(T *dest, rsize_t dmax, const T *src, rsize_t smax, const CopyMessages &msg)
{
    if (dest == nullptr)
        return report(msg.dest_null, MEM_ENULLPTR);
    if (dmax == 0)
        return report(msg.dmax_zero, MEM_EZEROLEN);
    if (dmax > Limit)
        return report(msg.dmax_exceeds_max, MEM_EBOUNDS);

    const char *broken = nullptr;
    errno_t status = MEM_OK;
    const uintptr_t d = reinterpret_cast<uintptr_t>(dest);
    const uintptr_t s = reinterpret_cast<uintptr_t>(src);
    if (smax == 0) {
        broken = msg.smax_zero;
        status = MEM_EZEROLEN;
    } else if (smax > dmax) {
        broken = msg.smax_exceeds_dmax;
        status = MEM_EBOUNDS;
    } else if (src == nullptr) {
        broken = msg.src_null;
        status = MEM_ENULLPTR;
    } else if (Rule == Overlap::refused &&
               ((d > s && d - s < smax * sizeof(T)) || (s > d && s - d < dmax * sizeof(T)))) {
        broken = msg.overlap;
        status = MEM_EOVERLAP;
    }
    if (broken != nullptr) {
        Fill(dest, static_cast<uint32_t>(dmax), T{0});
        return report(broken, status);
    }
    return Transfer(dest, src, static_cast<uint32_t>(smax));
}

// Whether the dbytes from d and the sbytes from s are apart, for dbytes of at least 1 and a sum
// that does not wrap: they overlap exactly when d - s, taken modulo the address space, lies
// within (-dbytes, sbytes), which shifted up by dbytes - 1 is one unsigned comparison. It is
// d - s >= sbytes && s - d >= dbytes in one branch instead of two.
constexpr bool ranges_apart(uintptr_t d, size_t dbytes, uintptr_t s, size_t sbytes)
{
    return d - s + (dbytes - 1) >= dbytes + sbytes - 1;
}

// The checked copy or move: one combined test that every rule holds, then the kernel in place
// (Inline, the inline form of Transfer). The test is never looser than the rules: dmax - 1 <
// Limit is rules 2 and 3, smax - 1 < dmax rules 4 and 5; ranges_apart covers rule 7 (and sends
// dest equal to src, which the rules allow, the long way). Every call it does not pass goes to
// the rules in order, so the first broken rule still reports, with the same message, status and
// clearing.
template <typename T, rsize_t Limit, auto Fill, auto Transfer, auto Inline, Overlap Rule>
CHECKED_MEM_INLINE errno_t checked_copy(T *dest, rsize_t dmax, const T *src, rsize_t smax,
                                        const CopyMessages &msg)
{
    static_assert(Limit <= UINT32_MAX / sizeof(T), "lengths must fit the primitives");
    const uintptr_t d = reinterpret_cast<uintptr_t>(dest);
    const uintptr_t s = reinterpret_cast<uintptr_t>(src);
    bool holds = dest != nullptr && src != nullptr && dmax - 1 < Limit && smax - 1 < dmax;
    if constexpr (Rule == Overlap::refused)
        holds = holds && ranges_apart(d, dmax * sizeof(T), s, smax * sizeof(T));
    if (__builtin_expect(holds, 1))
        return Inline(dest, src, static_cast<uint32_t>(smax));
    return checked_copy_in_order<T, Limit, Fill, Transfer, Rule>(dest, dmax, src, smax, msg);
}

// The element type, limit and kernels (of the variant whose entries are K) of a checked function
// over wchar_t: those of the element functions of wchar_t's width, so that wmemcpy_s
// (wmemmove_s) is memcpy16_s or memcpy32_s (memmove16_s, memmove32_s) in everything but its
// messages.
template <typename K, size_t Bytes = sizeof(wchar_t)>
struct WideCharOf;
template <typename K>
struct WideCharOf<K, 2> {
    using Elem = uint16_t;
    static constexpr rsize_t limit = MAX_MEM_ELEMS16;
    static constexpr auto fill = K::set16_kernel;
    static constexpr auto copy = K::copy16_kernel;
    static constexpr auto move = K::move16_kernel;
};
template <typename K>
struct WideCharOf<K, 4> {
    using Elem = uint32_t;
    static constexpr rsize_t limit = MAX_MEM_ELEMS32;
    static constexpr auto fill = K::set32_kernel;
    static constexpr auto copy = K::copy32_kernel;
    static constexpr auto move = K::move32_kernel;
};
// The element type alone, the same for every variant.
using WideElem = WideCharOf<Entries<Variant::portable>>::Elem;
static_assert(alignof(wchar_t) == alignof(WideElem),
              "wchar_t must be aligned as the elements of its width");

// Sets n elements of dest, a buffer of dmax elements, to value, after checking the rules in
// order. A null dest or a dmax above the limit touches nothing; n above dmax sets all dmax
// elements to value before the handler runs. n of 0 is not a broken rule: it writes nothing and
// succeeds. The stores of a fill are never elided: every fill kernel ends in keep_stores, on
// this path and on the broken rule's alike.
template <typename T, rsize_t Limit, auto Fill>
[[gnu::noinline, gnu::cold]] CHECKED_MEM_INTERNAL errno_t
checked_fill_in_order(T *dest, rsize_t dmax, T value, rsize_t n, const FillMessages &msg)
{
    if (dest == nullptr)
        return report(msg.dest_null, MEM_ENULLPTR);
    if (dmax > Limit)
        return report(msg.dmax_exceeds_max, MEM_EBOUNDS);
    if (n > dmax) {
        Fill(dest, static_cast<uint32_t>(dmax), value);
        return report(msg.n_exceeds_dmax, MEM_EBOUNDS);
    }
    return Fill(dest, static_cast<uint32_t>(n), value);
}

// The checked fill: one combined test that every rule holds, then the fill kernel in place
// (Inline, the inline form of Fill), which returns MEM_OK; any other call goes to the rules in
// order.
template <typename T, rsize_t Limit, auto Fill, auto Inline>
CHECKED_MEM_INLINE errno_t checked_fill(T *dest, rsize_t dmax, T value, rsize_t n,
                                        const FillMessages &msg)
{
    static_assert(Limit <= UINT32_MAX / sizeof(T), "lengths must fit the primitives");
    if (__builtin_expect(dest != nullptr && dmax <= Limit && n <= dmax, 1))
        return Inline(dest, static_cast<uint32_t>(n), value);
    return checked_fill_in_order<T, Limit, Fill>(dest, dmax, value, n, msg);
}

// The handler's message for each rule of a wipe.
struct ZeroMessages {
    const char *dest_null;
    const char *dmax_zero;
    const char *dmax_exceeds_max;
};

#define CHECKED_MEM_ZERO_MESSAGES(fn)                                                            \
    ::checked_mem::detail::ZeroMessages                                                          \
    {                                                                                            \
        fn ": dest is NULL", fn ": dmax is 0", fn ": dmax exceeds max"                           \
    }

// Sets all dmax elements of dest to zero, after checking the rules in order; a broken rule
// writes nothing. The wipe is a fill, whose stores are never elided.
template <typename T, rsize_t Limit, auto Fill>
[[gnu::noinline, gnu::cold]] CHECKED_MEM_INTERNAL errno_t
checked_zero_in_order(T *dest, rsize_t dmax, const ZeroMessages &msg)
{
    if (dest == nullptr)
        return report(msg.dest_null, MEM_ENULLPTR);
    if (dmax == 0)
        return report(msg.dmax_zero, MEM_EZEROLEN);
    if (dmax > Limit)
        return report(msg.dmax_exceeds_max, MEM_EBOUNDS);
    return Fill(dest, static_cast<uint32_t>(dmax), T{0});
}

// The checked wipe: one combined test (dmax - 1 < Limit is rules 2 and 3), then the fill kernel
// in place; any other call goes to the rules in order.
template <typename T, rsize_t Limit, auto Fill, auto Inline>
CHECKED_MEM_INLINE errno_t checked_zero(T *dest, rsize_t dmax, const ZeroMessages &msg)
{
    static_assert(Limit <= UINT32_MAX / sizeof(T), "lengths must fit the primitives");
    if (__builtin_expect(dest != nullptr && dmax - 1 < Limit, 1))
        return Inline(dest, static_cast<uint32_t>(dmax), T{0});
    return checked_zero_in_order<T, Limit, Fill>(dest, dmax, msg);
}

// The handler's message for each rule of a compare.
struct CompareMessages {
    const char *dest_null;
    const char *src_null;
    const char *diff_null;
    const char *dmax_zero;
    const char *smax_zero;
    const char *dmax_exceeds_max;
    const char *smax_exceeds_dmax;
};

#define CHECKED_MEM_COMPARE_MESSAGES(fn)                                                         \
    ::checked_mem::detail::CompareMessages                                                       \
    {                                                                                            \
        fn ": dest is NULL", fn ": src is NULL", fn ": diff is NULL", fn ": dmax is 0",          \
            fn ": smax is 0", fn ": dmax exceeds max", fn ": smax exceeds dmax"                  \
    }

// Compares the first smax elements of dest and src after checking the rules in order. On a
// broken rule *diff, where diff is not null, is -1 before the handler runs, so that a caller
// who ignores the status never reads "equal". Nothing else is written. A call that breaks no
// rule passes the tests of checked_compare and never comes here; should one come, it is
// compared by the portable level's kernel (this function is compiled for no vector level).
template <typename T, rsize_t Limit>
[[gnu::noinline, gnu::cold]] CHECKED_MEM_INTERNAL errno_t
checked_compare_in_order(const T *dest, rsize_t dmax, const T *src, rsize_t smax, int *diff,
                         const CompareMessages &msg)
{
    const char *broken = nullptr;
    errno_t status = MEM_OK;
    if (dest == nullptr) {
        broken = msg.dest_null;
        status = MEM_ENULLPTR;
    } else if (src == nullptr) {
        broken = msg.src_null;
        status = MEM_ENULLPTR;
    } else if (diff == nullptr) {
        broken = msg.diff_null;
        status = MEM_ENULLPTR;
    } else if (dmax == 0) {
        broken = msg.dmax_zero;
        status = MEM_EZEROLEN;
    } else if (smax == 0) {
        broken = msg.smax_zero;
        status = MEM_EZEROLEN;
    } else if (dmax > Limit) {
        broken = msg.dmax_exceeds_max;
        status = MEM_EBOUNDS;
    } else if (smax > dmax) {
        broken = msg.smax_exceeds_dmax;
        status = MEM_EBOUNDS;
    }
    if (broken != nullptr) {
        if (diff != nullptr)
            *diff = -1;
        return report(broken, status);
    }
    *diff = compare_kernel<Variant::portable>(dest, src, static_cast<uint32_t>(smax));
    return MEM_OK;
}

// The checked compare: a test of each rule (dmax - 1 < Limit is rules 4 and 6, smax - 1 < dmax
// rules 5 and 7), then the constant-time compare in place (Compare: -1, 0 or 1, in time that
// depends on the length alone). The tests read only the pointers and lengths, never the
// elements. Each is its own branch, never taken, to the rules in order: GCC fuses a test and
// its branch into one operation, where combined it set and tested a flag for each pointer.
template <typename T, rsize_t Limit, auto Compare>
CHECKED_MEM_INLINE errno_t checked_compare(const T *dest, rsize_t dmax, const T *src,
                                           rsize_t smax, int *diff, const CompareMessages &msg)
{
    static_assert(Limit <= UINT32_MAX / sizeof(T), "lengths must fit the kernels");
    if (__builtin_expect(dest == nullptr, 0))
        return checked_compare_in_order<T, Limit>(dest, dmax, src, smax, diff, msg);
    if (__builtin_expect(src == nullptr, 0))
        return checked_compare_in_order<T, Limit>(dest, dmax, src, smax, diff, msg);
    if (__builtin_expect(diff == nullptr, 0))
        return checked_compare_in_order<T, Limit>(dest, dmax, src, smax, diff, msg);
    if (__builtin_expect(dmax - 1 >= Limit, 0))
        return checked_compare_in_order<T, Limit>(dest, dmax, src, smax, diff, msg);
    if (__builtin_expect(smax - 1 >= dmax, 0))
        return checked_compare_in_order<T, Limit>(dest, dmax, src, smax, diff, msg);
    *diff = Compare(dest, src, static_cast<uint32_t>(smax));
    return MEM_OK;
}

} // namespace checked_mem::detail

// Defines the checked function `name` (C linkage, parameters `params`, which `args` passes on)
// whose body follows the macro: a function template in which K names the entries of one kernel
// variant (detail/kernels.h), for the rules in order, and KI their inline forms
// (detail/inline_entries.h), for the success path. Each variant's version is the body compiled
// for that variant's level: the combined test and the kernel in one function. With dispatch
// `name` is an ifunc: the loader picks, once per process, the version for the variant this
// processor runs, so that a call passes one indirect jump (the caller's PLT entry) and no jump
// into a second function; checked_mem_version_<name> (hidden) gives the version of any variant,
// for the resolver and the tests. Without dispatch `name` is the version of the one variant
// built.
#define CHECKED_MEM_CHECKED_FUNCTION(name, params, args)                                        \
    template <::checked_mem::detail::Variant V,                                                 \
              typename K = ::checked_mem::detail::Entries<V>,                                   \
              typename KI = ::checked_mem::detail::InlineEntries<V>>                            \
    static CHECKED_MEM_INLINE errno_t name##_of params;                                         \
    CHECKED_MEM_ENTRY_POINT(name, params, args)                                                 \
    template <::checked_mem::detail::Variant V, typename K, typename KI>                        \
    static CHECKED_MEM_INLINE errno_t name##_of params

#if CHECKED_MEM_USE_DISPATCH
// The version of `name` for one variant, compiled with its level's target attribute.
#define CHECKED_MEM_VERSION(name, variant, target, params, args)                                \
    target static errno_t name##_##variant params                                               \
    {                                                                                           \
        return name##_of<::checked_mem::detail::Variant::variant> args;                         \
    }
#define CHECKED_MEM_ENTRY_POINT(name, params, args)                                             \
    CHECKED_MEM_VERSION(name, v4_erms, CHECKED_MEM_TARGET_V4, params, args)                     \
    CHECKED_MEM_VERSION(name, v4, CHECKED_MEM_TARGET_V4, params, args)                          \
    CHECKED_MEM_VERSION(name, v3_erms, CHECKED_MEM_TARGET_V3, params, args)                     \
    CHECKED_MEM_VERSION(name, v3, CHECKED_MEM_TARGET_V3, params, args)                          \
    CHECKED_MEM_VERSION(name, portable, , params, args)                                         \
    extern "C" CHECKED_MEM_RESOLVER CHECKED_MEM_VERSION_TABLE decltype(&name##_portable)        \
        checked_mem_version_##name(::checked_mem::detail::Variant v)                            \
    {                                                                                           \
        return ::checked_mem::detail::pick_for(v, &name##_v4_erms, &name##_v4, &name##_v3_erms,  \
                                               &name##_v3, &name##_portable);                   \
    }                                                                                           \
    extern "C" CHECKED_MEM_RESOLVER decltype(&name##_portable) checked_mem_resolve_##name()     \
    {                                                                                           \
        return checked_mem_version_##name(::checked_mem::detail::variant_in_use());             \
    }                                                                                           \
    extern "C" errno_t name params __attribute__((ifunc("checked_mem_resolve_" #name)));
#else
#define CHECKED_MEM_ENTRY_POINT(name, params, args)                                             \
    extern "C" errno_t name params                                                              \
    {                                                                                           \
        return name##_of<::checked_mem::detail::kBuiltVariant> args;                            \
    }
#endif

#endif // CHECKED_MEM_DETAIL_CHECKED_RULES_H

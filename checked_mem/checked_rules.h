// The rules of every checked function, written once: one template for the copies and the moves
// (which differ only in the overlap rule), one for the fills. Internal: not installed.
#ifndef CHECKED_MEM_CHECKED_RULES_H
#define CHECKED_MEM_CHECKED_RULES_H

#include <checked_mem/checked_mem.h>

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

// Reports a broken rule: the handler, then the status.
inline errno_t report(const char *msg, errno_t status)
{
    invoke_safe_mem_constraint_handler(msg, nullptr, status);
    return status;
}

// Tells the compiler that the memory at p may be read after this point, by code it cannot see.
// Stores to it before this point are therefore never removed as dead, not even when the object
// is dead after the call, the library is inlined into the caller, or the whole program is
// optimised at link time. No instruction is emitted.
inline void keep_stores(const void *p)
{
    __asm__ __volatile__("" : : "r"(p) : "memory");
}

// Whether the ranges of a copy may overlap: a copy refuses any overlap, a move is exact for
// overlapping ranges in either direction (its primitive equals a copy through a temporary
// buffer).
enum class Overlap { refused, allowed };

// Copies (or moves) smax elements of type T from src to dest, a buffer of dmax elements, after
// checking the rules in order; the first broken one decides. Rules 1 to 3 never touch dest.
// Rules 4 to 7 set all dmax elements to zero with Fill before the handler runs, so the handler
// sees the cleared destination. A move has no rule 7. After rules 3 and 5, dmax and smax fit
// the primitives' 32-bit lengths.
//
// Addresses are compared as integers, and the overlap test subtracts rather than adds, so no
// address arithmetic can wrap: the source counts smax elements, the destination its whole
// capacity of dmax elements.
template <typename T, rsize_t Limit, auto Fill, auto Move, Overlap Rule>
inline errno_t checked_copy(T *dest, rsize_t dmax, const T *src, rsize_t smax,
                            const CopyMessages &msg)
{
    static_assert(Limit <= UINT32_MAX / sizeof(T), "lengths must fit the primitives");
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
    Move(dest, src, static_cast<uint32_t>(smax));
    return MEM_OK;
}

// Sets n elements of dest, a buffer of dmax elements, to value, after checking the rules in
// order. A null dest or a dmax above the limit touches nothing; n above dmax sets all dmax
// elements to value before the handler runs. n of 0 is not a broken rule: it writes nothing and
// succeeds. The stores of a fill are never elided (see keep_stores).
template <typename T, rsize_t Limit, auto Fill>
inline errno_t checked_fill(T *dest, rsize_t dmax, T value, rsize_t n, const FillMessages &msg)
{
    static_assert(Limit <= UINT32_MAX / sizeof(T), "lengths must fit the primitives");
    if (dest == nullptr)
        return report(msg.dest_null, MEM_ENULLPTR);
    if (dmax > Limit)
        return report(msg.dmax_exceeds_max, MEM_EBOUNDS);
    if (n > dmax) {
        Fill(dest, static_cast<uint32_t>(dmax), value);
        keep_stores(dest);
        return report(msg.n_exceeds_dmax, MEM_EBOUNDS);
    }
    Fill(dest, static_cast<uint32_t>(n), value);
    keep_stores(dest);
    return MEM_OK;
}

} // namespace checked_mem::detail

#endif // CHECKED_MEM_CHECKED_RULES_H

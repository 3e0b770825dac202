// The seven rules that every checked copy applies, written once. Internal: not installed.
#ifndef CHECKED_MEM_CHECKED_COPY_H
#define CHECKED_MEM_CHECKED_COPY_H

#include <checked_mem/checked_mem.h>

#include <stdint.h>

namespace checked_mem::detail {

// The handler's message for each rule, each beginning with the function's name.
struct RuleMessages {
    const char *dest_null;
    const char *dmax_zero;
    const char *dmax_exceeds_max;
    const char *smax_zero;
    const char *smax_exceeds_dmax;
    const char *src_null;
    const char *overlap;
};

// The messages of function `fn` (a string literal), built at compile time.
#define CHECKED_MEM_RULE_MESSAGES(fn)                                                            \
    ::checked_mem::detail::RuleMessages                                                          \
    {                                                                                            \
        fn ": dest is NULL", fn ": dmax is 0", fn ": dmax exceeds max", fn ": smax is 0",        \
            fn ": smax exceeds dmax", fn ": src is NULL", fn ": overlap undefined"               \
    }

// Reports a broken rule: the handler, then the status.
inline errno_t report(const char *msg, errno_t status)
{
    invoke_safe_mem_constraint_handler(msg, nullptr, status);
    return status;
}

// Copies smax elements of type T from src to dest, a buffer of dmax elements, after checking
// the rules in order; the first broken one decides. Rules 1 to 3 never touch dest. Rules 4 to 7
// set all dmax elements to zero with Fill before the handler runs, so the handler sees the
// cleared destination. After rules 3 and 5, dmax and smax fit the primitives' 32-bit lengths.
//
// Addresses are compared as integers, and the overlap tests subtract rather than add, so no
// address arithmetic can wrap: the source counts smax elements, the destination its whole
// capacity of dmax elements.
template <typename T, rsize_t Limit, auto Fill, auto Move>
inline errno_t checked_copy(T *dest, rsize_t dmax, const T *src, rsize_t smax,
                            const RuleMessages &msg)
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
    } else if ((d > s && d - s < smax * sizeof(T)) || (s > d && s - d < dmax * sizeof(T))) {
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

} // namespace checked_mem::detail

#endif // CHECKED_MEM_CHECKED_COPY_H

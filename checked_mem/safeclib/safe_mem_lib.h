/*
 * checked_mem's compatibility interface for code written against the other Annex K libraries:
 * every checked function of <checked_mem/checked_mem.h>, the status names of <safe_lib_errno.h>
 * and the limits of <safe_types.h>, with one difference from the native interface. Through this
 * header a copy or move of zero elements (smax 0: memcpy_s, memmove_s, their 16- and 32-bit
 * forms, wmemcpy_s, wmemmove_s) follows the standard and those libraries: it returns EOK before
 * any other rule, touches nothing and calls no handler. Every other rule, status, clearing and
 * handler call is the native one (smax above dmax stays ESLEMAX, 403).
 *
 * The test is inline, in a function-like macro of each function's name, so a call with a
 * constant smax has it decided at compile time, and any other call costs one comparison before
 * the native call (which goes through the header's inline layer where that is on). The
 * exported functions themselves keep the native rules: `&memcpy_s` and `(memcpy_s)(...)` name
 * them, and refuse a zero smax with ESZEROL, as does the C++ interface of
 * <checked_mem/checked_mem.hpp>. In C++ a call through these headers is written unqualified
 * (`memcpy_s(...)`, not `::memcpy_s(...)`).
 */
#ifndef CHECKED_MEM_SAFECLIB_SAFE_MEM_LIB_H
#define CHECKED_MEM_SAFECLIB_SAFE_MEM_LIB_H

#include "safe_lib_errno.h"
#include "safe_types.h"

#include <checked_mem/checked_mem.h>

#if defined(__GNUC__)
/* A copy or move whose smax of 0 is EOK. smax is evaluated once, and every other argument once
 * where smax is not 0 (a call of 0 elements evaluates none of them). A statement expression, so
 * that the arguments reach the native call as the caller wrote them: the fortified mode measures
 * dest's object there. */
#define CHECKED_MEM_COMPAT_COPY(fn, checked_mem_d, checked_mem_dm, checked_mem_s, checked_mem_sm) \
    (__extension__({                                                                             \
        const rsize_t checked_mem_compat_smax = (checked_mem_sm);                                \
        checked_mem_compat_smax == 0 ? EOK                                                       \
                                     : CHECKED_MEM_NATIVE(fn)(checked_mem_d, checked_mem_dm,     \
                                                              checked_mem_s,                     \
                                                              checked_mem_compat_smax);          \
    }))
#else
/* Elsewhere an inline function of each: the same rules, without the fortified mode's measure. */
#define CHECKED_MEM_COMPAT_FUNCTION(fn, T, CT)                                                   \
    static __inline errno_t checked_mem_compat_##fn(T *checked_mem_d, rsize_t checked_mem_dm,    \
                                                    CT *checked_mem_s, rsize_t checked_mem_sm)   \
    {                                                                                            \
        return checked_mem_sm == 0 ? EOK                                                         \
                                   : CHECKED_MEM_NATIVE(fn)(checked_mem_d, checked_mem_dm,       \
                                                            checked_mem_s, checked_mem_sm);      \
    }
CHECKED_MEM_COMPAT_FUNCTION(memcpy_s, void, const void)
CHECKED_MEM_COMPAT_FUNCTION(memcpy16_s, uint16_t, const uint16_t)
CHECKED_MEM_COMPAT_FUNCTION(memcpy32_s, uint32_t, const uint32_t)
CHECKED_MEM_COMPAT_FUNCTION(memmove_s, void, const void)
CHECKED_MEM_COMPAT_FUNCTION(memmove16_s, uint16_t, const uint16_t)
CHECKED_MEM_COMPAT_FUNCTION(memmove32_s, uint32_t, const uint32_t)
CHECKED_MEM_COMPAT_FUNCTION(wmemcpy_s, wchar_t, const wchar_t)
CHECKED_MEM_COMPAT_FUNCTION(wmemmove_s, wchar_t, const wchar_t)
#define CHECKED_MEM_COMPAT_COPY(fn, checked_mem_d, checked_mem_dm, checked_mem_s, checked_mem_sm) \
    checked_mem_compat_##fn(checked_mem_d, checked_mem_dm, checked_mem_s, checked_mem_sm)
#endif

#undef memcpy_s
#undef memcpy16_s
#undef memcpy32_s
#undef memmove_s
#undef memmove16_s
#undef memmove32_s
#undef wmemcpy_s
#undef wmemmove_s
#define memcpy_s(d, dm, s, sm) CHECKED_MEM_COMPAT_COPY(memcpy_s, d, dm, s, sm)
#define memcpy16_s(d, dm, s, sm) CHECKED_MEM_COMPAT_COPY(memcpy16_s, d, dm, s, sm)
#define memcpy32_s(d, dm, s, sm) CHECKED_MEM_COMPAT_COPY(memcpy32_s, d, dm, s, sm)
#define memmove_s(d, dm, s, sm) CHECKED_MEM_COMPAT_COPY(memmove_s, d, dm, s, sm)
#define memmove16_s(d, dm, s, sm) CHECKED_MEM_COMPAT_COPY(memmove16_s, d, dm, s, sm)
#define memmove32_s(d, dm, s, sm) CHECKED_MEM_COMPAT_COPY(memmove32_s, d, dm, s, sm)
#define wmemcpy_s(d, dm, s, sm) CHECKED_MEM_COMPAT_COPY(wmemcpy_s, d, dm, s, sm)
#define wmemmove_s(d, dm, s, sm) CHECKED_MEM_COMPAT_COPY(wmemmove_s, d, dm, s, sm)

#endif /* CHECKED_MEM_SAFECLIB_SAFE_MEM_LIB_H */

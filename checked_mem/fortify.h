/*
 * checked_mem's fortified mode: inline wrappers that compare each checked call's dmax with the
 * size of dest's object as the compiler sees it. Reached only through <checked_mem/checked_mem.h>
 * with CHECKED_MEM_FORTIFY defined; what the mode does is described there.
 */
#ifndef CHECKED_MEM_FORTIFY_H
#define CHECKED_MEM_FORTIFY_H

#ifndef CHECKED_MEM_REACHED_THROUGH_CHECKED_MEM_H
#error "include <checked_mem/checked_mem.h> (with CHECKED_MEM_FORTIFY defined), not <checked_mem/fortify.h>"
#endif

#if defined(__OPTIMIZE__) && defined(__GNUC__)

#if defined(__has_builtin)
#if __has_builtin(__builtin_dynamic_object_size)
#define CHECKED_MEM_OBJECT_SIZE(p) __builtin_dynamic_object_size((p), 0)
#endif
#endif
#ifndef CHECKED_MEM_OBJECT_SIZE
#define CHECKED_MEM_OBJECT_SIZE(p) __builtin_object_size((p), 0)
#endif
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wgcc-compat" /* diagnose_if below */
#endif

/* What the object-size builtins answer for an object whose size the compiler does not know. */
#define CHECKED_MEM_UNKNOWN_SIZE __SIZE_MAX__

/* The wrappers' conversions and null pointer in the form each language accepts without a
 * warning (C++: no old-style cast, no 0 as a pointer). */
#ifdef __cplusplus
#define CHECKED_MEM_CAST(T, v) static_cast<T>(v)
#define CHECKED_MEM_NULL nullptr
#else
#define CHECKED_MEM_CAST(T, v) ((T)(v))
#define CHECKED_MEM_NULL ((void *)0)
#endif

/* Sets the first `count` elements of the real object to value, in lengths the primitives take,
 * then reports the broken rule. Inlined into the refusing branch, so that where that branch is
 * folded away no trace of it remains. */
#define CHECKED_MEM_FORTIFY_REFUSE(T, set)                                                      \
    static __inline __attribute__((__always_inline__)) errno_t                                  \
        checked_mem_fortify_refuse_##set(void *object, __SIZE_TYPE__ count, T value,            \
                                         const char *msg)                                       \
    {                                                                                           \
        T *dest = CHECKED_MEM_CAST(T *, object);                                                \
        while (count > MAX_MEM_BYTES / sizeof(T)) {                                             \
            set(dest, MAX_MEM_BYTES / sizeof(T), value);                                        \
            dest += MAX_MEM_BYTES / sizeof(T);                                                  \
            count -= MAX_MEM_BYTES / sizeof(T);                                                 \
        }                                                                                       \
        set(dest, CHECKED_MEM_CAST(uint32_t, count), value);                                    \
        invoke_safe_mem_constraint_handler(msg, CHECKED_MEM_NULL, MEM_EBOUNDS);                 \
        return MEM_EBOUNDS;                                                                     \
    }
CHECKED_MEM_FORTIFY_REFUSE(uint8_t, mem_prim_set)
CHECKED_MEM_FORTIFY_REFUSE(uint16_t, mem_prim_set16)
CHECKED_MEM_FORTIFY_REFUSE(uint32_t, mem_prim_set32)

/* Where dmax and the object's size are both constants and dmax is too large, the call does not
 * compile. GCC keeps the call of an error-attributed function only on a path it cannot remove;
 * clang checks the condition at the call site. */
#define CHECKED_MEM_FORTIFY_MESSAGE(fn) #fn ": dmax exceeds the size of dest's object"
#if defined(__clang__)
#define CHECKED_MEM_FORTIFY_CONSTANT_CHECK(fn, size)
#define CHECKED_MEM_FORTIFY_DIAGNOSE(fn, T)                                                    \
    __attribute__((__diagnose_if__(__builtin_object_size(dest, 0) != CHECKED_MEM_UNKNOWN_SIZE && \
                                       dmax > __builtin_object_size(dest, 0) / sizeof(T),       \
                                   CHECKED_MEM_FORTIFY_MESSAGE(fn), "error")))
#else
#define CHECKED_MEM_FORTIFY_CONSTANT_CHECK(fn, size)                                            \
    if (__builtin_constant_p(dmax) && __builtin_constant_p(size))                               \
    checked_mem_fortify_constant_error_##fn()
#define CHECKED_MEM_FORTIFY_DIAGNOSE(fn, T)
#endif

/* The wrapper of fn, whose elements are of type ST: the parameters and the plain call's
 * arguments are those of a copy or move, or of a fill; `refusal` clears or fills the object
 * (a fill with `stored`, its value as the fill stores it). */
#define CHECKED_MEM_FORTIFY_WRAPPER(fn, ST, params, refusal, args)                              \
    extern void checked_mem_fortify_constant_error_##fn(void)                                   \
        __attribute__((__error__(CHECKED_MEM_FORTIFY_MESSAGE(fn))));                           \
    static __inline __attribute__((__always_inline__, __artificial__)) errno_t                  \
        checked_mem_fortified_##fn params CHECKED_MEM_FORTIFY_DIAGNOSE(fn, ST)                  \
    {                                                                                           \
        const __SIZE_TYPE__ size = CHECKED_MEM_OBJECT_SIZE(dest) / sizeof(ST);                  \
        if (__builtin_expect(CHECKED_MEM_OBJECT_SIZE(dest) != CHECKED_MEM_UNKNOWN_SIZE &&       \
                                 dmax > size,                                                   \
                             0)) {                                                              \
            CHECKED_MEM_FORTIFY_CONSTANT_CHECK(fn, size);                                       \
            return refusal;                                                                     \
        }                                                                                       \
        return (fn)args;                                                                        \
    }
#define CHECKED_MEM_FORTIFY_COPY(fn, T, ST, set)                                               \
    CHECKED_MEM_FORTIFY_WRAPPER(fn, ST, (T * dest, rsize_t dmax, const T *src, rsize_t smax),  \
                                checked_mem_fortify_refuse_##set(                               \
                                    dest, size, 0, #fn ": dmax exceeds object size"),           \
                                (dest, dmax, src, smax))
#define CHECKED_MEM_FORTIFY_FILL(fn, T, VT, ST, set, stored)                                   \
    CHECKED_MEM_FORTIFY_WRAPPER(fn, ST, (T * dest, rsize_t dmax, VT value, rsize_t n),         \
                                checked_mem_fortify_refuse_##set(                               \
                                    dest, size, stored,                                         \
                                    #fn ": dmax exceeds object size"),                          \
                                (dest, dmax, value, n))

CHECKED_MEM_FORTIFY_COPY(memcpy_s, void, uint8_t, mem_prim_set)
CHECKED_MEM_FORTIFY_COPY(memcpy16_s, uint16_t, uint16_t, mem_prim_set16)
CHECKED_MEM_FORTIFY_COPY(memcpy32_s, uint32_t, uint32_t, mem_prim_set32)
CHECKED_MEM_FORTIFY_COPY(memmove_s, void, uint8_t, mem_prim_set)
CHECKED_MEM_FORTIFY_COPY(memmove16_s, uint16_t, uint16_t, mem_prim_set16)
CHECKED_MEM_FORTIFY_COPY(memmove32_s, uint32_t, uint32_t, mem_prim_set32)
/* wchar_t's elements are cleared as those of the element functions of its width. */
#if __SIZEOF_WCHAR_T__ == 2
CHECKED_MEM_FORTIFY_COPY(wmemcpy_s, wchar_t, uint16_t, mem_prim_set16)
CHECKED_MEM_FORTIFY_COPY(wmemmove_s, wchar_t, uint16_t, mem_prim_set16)
#else
CHECKED_MEM_FORTIFY_COPY(wmemcpy_s, wchar_t, uint32_t, mem_prim_set32)
CHECKED_MEM_FORTIFY_COPY(wmemmove_s, wchar_t, uint32_t, mem_prim_set32)
#endif
CHECKED_MEM_FORTIFY_FILL(memset_s, void, int, uint8_t, mem_prim_set,
                         CHECKED_MEM_CAST(uint8_t, value))
CHECKED_MEM_FORTIFY_FILL(memset16_s, uint16_t, uint16_t, uint16_t, mem_prim_set16, value)
CHECKED_MEM_FORTIFY_FILL(memset32_s, uint32_t, uint32_t, uint32_t, mem_prim_set32, value)

#define memcpy_s(dest, dmax, src, smax) checked_mem_fortified_memcpy_s(dest, dmax, src, smax)
#define memcpy16_s(dest, dmax, src, smax) checked_mem_fortified_memcpy16_s(dest, dmax, src, smax)
#define memcpy32_s(dest, dmax, src, smax) checked_mem_fortified_memcpy32_s(dest, dmax, src, smax)
#define memmove_s(dest, dmax, src, smax) checked_mem_fortified_memmove_s(dest, dmax, src, smax)
#define memmove16_s(dest, dmax, src, smax)                                                     \
    checked_mem_fortified_memmove16_s(dest, dmax, src, smax)
#define memmove32_s(dest, dmax, src, smax)                                                     \
    checked_mem_fortified_memmove32_s(dest, dmax, src, smax)
#define wmemcpy_s(dest, dmax, src, smax) checked_mem_fortified_wmemcpy_s(dest, dmax, src, smax)
#define wmemmove_s(dest, dmax, src, smax) checked_mem_fortified_wmemmove_s(dest, dmax, src, smax)
#define memset_s(dest, dmax, value, n) checked_mem_fortified_memset_s(dest, dmax, value, n)
#define memset16_s(dest, dmax, value, n) checked_mem_fortified_memset16_s(dest, dmax, value, n)
#define memset32_s(dest, dmax, value, n) checked_mem_fortified_memset32_s(dest, dmax, value, n)

#if defined(__clang__)
#pragma clang diagnostic pop
#endif

#endif /* optimising GNU-compatible compiler */

#endif /* CHECKED_MEM_FORTIFY_H */

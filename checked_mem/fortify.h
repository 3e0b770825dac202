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

/* The object-size builtins' type: 0 measures the whole object (level 1), 1 the smallest
 * subobject the pointer points into (level 2). */
#if CHECKED_MEM_FORTIFY >= 2
#define CHECKED_MEM_OBJECT_SIZE_TYPE 1
#else
#define CHECKED_MEM_OBJECT_SIZE_TYPE 0
#endif

#if defined(__has_builtin)
#if __has_builtin(__builtin_dynamic_object_size)
#define CHECKED_MEM_OBJECT_SIZE(p) __builtin_dynamic_object_size((p), CHECKED_MEM_OBJECT_SIZE_TYPE)
#endif
#endif
#ifndef CHECKED_MEM_OBJECT_SIZE
#define CHECKED_MEM_OBJECT_SIZE(p) __builtin_object_size((p), CHECKED_MEM_OBJECT_SIZE_TYPE)
#endif

/* dest, as the wrapper's parameter. GCC measures dest's object after inlining, where it still
 * sees which member dest is. clang's later measure sees only the pointer, which spans the rest
 * of the whole object, so there the caller measures dest where it writes the argument
 * (pass_dynamic_object_size) and the wrapper's measure reads that. */
#if defined(__has_attribute)
#if __has_attribute(__pass_dynamic_object_size__)
#define CHECKED_MEM_DEST(T)                                                                     \
    T *const dest __attribute__((__pass_dynamic_object_size__(CHECKED_MEM_OBJECT_SIZE_TYPE)))
#elif __has_attribute(__pass_object_size__)
#define CHECKED_MEM_DEST(T)                                                                     \
    T *const dest __attribute__((__pass_object_size__(CHECKED_MEM_OBJECT_SIZE_TYPE)))
#endif
#endif
#ifndef CHECKED_MEM_DEST
#define CHECKED_MEM_DEST(T) T *dest
#endif
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wgcc-compat" /* diagnose_if below */
#endif

/* What the object-size builtins answer for an object whose size the compiler does not know. */
#define CHECKED_MEM_UNKNOWN_SIZE ((__SIZE_TYPE__)-1)

/* Sets the first `count` elements of the real object to value, in lengths the primitives take,
 * then reports the broken rule. Inlined into the refusing branch, so that where that branch is
 * folded away no trace of it remains. */
#define CHECKED_MEM_FORTIFY_REFUSE(T, set)                                                      \
    static __inline __attribute__((__always_inline__)) errno_t                                  \
        checked_mem_fortify_refuse_##set(T *dest, __SIZE_TYPE__ count, T value,                 \
                                         const char *msg)                                       \
    {                                                                                           \
        while (count > MAX_MEM_BYTES / sizeof(T)) {                                             \
            set(dest, MAX_MEM_BYTES / sizeof(T), value);                                        \
            dest += MAX_MEM_BYTES / sizeof(T);                                                  \
            count -= MAX_MEM_BYTES / sizeof(T);                                                 \
        }                                                                                       \
        set(dest, (uint32_t)count, value);                                                      \
        invoke_safe_mem_constraint_handler(msg, 0, MEM_EBOUNDS);                                \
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
    __attribute__((__diagnose_if__(                                                             \
        __builtin_object_size(dest, CHECKED_MEM_OBJECT_SIZE_TYPE) != CHECKED_MEM_UNKNOWN_SIZE && \
            dmax > __builtin_object_size(dest, CHECKED_MEM_OBJECT_SIZE_TYPE) / sizeof(T),       \
        CHECKED_MEM_FORTIFY_MESSAGE(fn), "error")))
#else
#define CHECKED_MEM_FORTIFY_CONSTANT_CHECK(fn, size)                                            \
    if (__builtin_constant_p(dmax) && __builtin_constant_p(size))                               \
    checked_mem_fortify_constant_error_##fn()
#define CHECKED_MEM_FORTIFY_DIAGNOSE(fn, T)
#endif

/* The wrapper of fn, whose elements are of type ST: the parameters and the plain call's
 * arguments are those of a copy or move, or of a fill; `refusal` clears or fills the object. */
#define CHECKED_MEM_FORTIFY_WRAPPER(fn, ST, params, refusal, args)                              \
    extern void checked_mem_fortify_constant_error_##fn(void)                                   \
        __attribute__((__error__(CHECKED_MEM_FORTIFY_MESSAGE(fn))));                           \
    static __inline __attribute__((__always_inline__, __artificial__, __unused__)) errno_t      \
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
    CHECKED_MEM_FORTIFY_WRAPPER(fn, ST,                                                         \
                                (CHECKED_MEM_DEST(T), rsize_t dmax, const T *src, rsize_t smax), \
                                checked_mem_fortify_refuse_##set(                               \
                                    (ST *)dest, size, 0, #fn ": dmax exceeds object size"),     \
                                (dest, dmax, src, smax))
#define CHECKED_MEM_FORTIFY_FILL(fn, T, VT, ST, set)                                           \
    CHECKED_MEM_FORTIFY_WRAPPER(fn, ST, (CHECKED_MEM_DEST(T), rsize_t dmax, VT value, rsize_t n), \
                                checked_mem_fortify_refuse_##set(                               \
                                    (ST *)dest, size, (ST)value,                                \
                                    #fn ": dmax exceeds object size"),                          \
                                (dest, dmax, value, n))

CHECKED_MEM_FORTIFY_COPY(memcpy_s, void, uint8_t, mem_prim_set)
CHECKED_MEM_FORTIFY_COPY(memcpy16_s, uint16_t, uint16_t, mem_prim_set16)
CHECKED_MEM_FORTIFY_COPY(memcpy32_s, uint32_t, uint32_t, mem_prim_set32)
CHECKED_MEM_FORTIFY_COPY(memmove_s, void, uint8_t, mem_prim_set)
CHECKED_MEM_FORTIFY_COPY(memmove16_s, uint16_t, uint16_t, mem_prim_set16)
CHECKED_MEM_FORTIFY_COPY(memmove32_s, uint32_t, uint32_t, mem_prim_set32)
CHECKED_MEM_FORTIFY_FILL(memset_s, void, int, uint8_t, mem_prim_set)
CHECKED_MEM_FORTIFY_FILL(memset16_s, uint16_t, uint16_t, uint16_t, mem_prim_set16)
CHECKED_MEM_FORTIFY_FILL(memset32_s, uint32_t, uint32_t, uint32_t, mem_prim_set32)

#define memcpy_s(dest, dmax, src, smax) checked_mem_fortified_memcpy_s(dest, dmax, src, smax)
#define memcpy16_s(dest, dmax, src, smax) checked_mem_fortified_memcpy16_s(dest, dmax, src, smax)
#define memcpy32_s(dest, dmax, src, smax) checked_mem_fortified_memcpy32_s(dest, dmax, src, smax)
#define memmove_s(dest, dmax, src, smax) checked_mem_fortified_memmove_s(dest, dmax, src, smax)
#define memmove16_s(dest, dmax, src, smax)                                                     \
    checked_mem_fortified_memmove16_s(dest, dmax, src, smax)
#define memmove32_s(dest, dmax, src, smax)                                                     \
    checked_mem_fortified_memmove32_s(dest, dmax, src, smax)
#define memset_s(dest, dmax, value, n) checked_mem_fortified_memset_s(dest, dmax, value, n)
#define memset16_s(dest, dmax, value, n) checked_mem_fortified_memset16_s(dest, dmax, value, n)
#define memset32_s(dest, dmax, value, n) checked_mem_fortified_memset32_s(dest, dmax, value, n)

#if defined(__clang__)
#pragma clang diagnostic pop
#endif

#endif /* optimising GNU-compatible compiler */

#endif /* CHECKED_MEM_FORTIFY_H */

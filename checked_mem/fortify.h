/*
 * checked_mem's inline layer: the wrappers that calls go through in the fortified mode and in a
 * translation unit built with a sanitizer. A checked function's wrapper first applies the
 * fortified mode's check of dmax against dest's object (when the mode is on), then tells the
 * sanitizer what the call will access (<checked_mem/sanitizer.h>, when one is on), then calls
 * the exported function; under a sanitizer the primitives have wrappers too. With GCC and clang
 * every call of a checked function goes through its wrapper (also without optimisation), so that
 * the compiler's diagnostics of a wrong call appear once, at the caller's line. Reached only
 * through <checked_mem/checked_mem.h>, which describes both.
 */
#ifndef CHECKED_MEM_FORTIFY_H
#define CHECKED_MEM_FORTIFY_H

#ifndef CHECKED_MEM_REACHED_THROUGH_CHECKED_MEM_H
#error "include <checked_mem/checked_mem.h> (with CHECKED_MEM_FORTIFY defined), not <checked_mem/fortify.h>"
#endif

/* Conversions and the null pointer in the form each language accepts without a warning (C++:
 * no old-style cast, no 0 as a pointer). */
#ifdef __cplusplus
#define CHECKED_MEM_CAST(T, v) static_cast<T>(v)
#define CHECKED_MEM_REINTERPRET(T, v) reinterpret_cast<T>(v)
#define CHECKED_MEM_ADDRESS(p) reinterpret_cast<__UINTPTR_TYPE__>(p)
#define CHECKED_MEM_NULL nullptr
#else
#define CHECKED_MEM_CAST(T, v) ((T)(v))
#define CHECKED_MEM_REINTERPRET(T, v) ((T)(v))
#define CHECKED_MEM_ADDRESS(p) ((__UINTPTR_TYPE__)(p))
#define CHECKED_MEM_NULL ((void *)0)
#endif

#include <checked_mem/sanitizer.h>

#if defined(CHECKED_MEM_FORTIFY) && CHECKED_MEM_FORTIFY > 0 && defined(__OPTIMIZE__) &&         \
    defined(__GNUC__)
#define CHECKED_MEM_FORTIFIED 1
#endif

/* The constant-size calls (described in checked_mem.h) are inline in every optimised build,
 * except under the sanitizer annotations, which pass every call to the library. */
#if defined(__OPTIMIZE__) && defined(__GNUC__) && !defined(CHECKED_MEM_NO_INLINE) &&          \
    !defined(CHECKED_MEM_ANNOTATED)
#define CHECKED_MEM_CONSTANT_SIZES 1
#endif

/* The fortified mode needs optimisation: without it the compiler knows no object's size, and the
 * mode checks nothing. */
#if defined(CHECKED_MEM_FORTIFY) && CHECKED_MEM_FORTIFY > 0 && defined(__GNUC__) &&             \
    !defined(__OPTIMIZE__) && !defined(CHECKED_MEM_FORTIFY_NO_OPTIMIZATION_WARNING)
#pragma GCC warning "CHECKED_MEM_FORTIFY requires compiling with optimization (-O1 or higher)"
#endif

#if defined(__GNUC__)

/* How a call reaches its wrapper. GCC: the wrapper is an inline definition of the function's own
 * name (gnu_inline: never emitted, so the symbol stays the library's, and `&memcpy_s` names
 * it). A call names the declaration, whose access attributes GCC checks once, at the caller's
 * line, before the wrapper is inlined; inside, the wrapper calls the exported function through
 * a second name without the attributes, so nothing is diagnosed twice. clang: the wrapper is a
 * static function reached through a function-like macro of the function's name, since its
 * dest must be measured where the caller writes the argument (pass_object_size, which a
 * function whose address is taken cannot have); its diagnose_if attributes are checked at the
 * caller's line. */
#if defined(__clang__)
#define CHECKED_MEM_THROUGH_MACROS 1
#define CHECKED_MEM_WRAPPER_DEFINITION(fn)                                                      \
    static __inline __attribute__((__always_inline__, __artificial__)) errno_t                  \
        checked_mem_inline_##fn
#define CHECKED_MEM_HELPER static __inline __attribute__((__always_inline__))
#else
#define CHECKED_MEM_WRAPPER_DEFINITION(fn)                                                      \
    extern __inline __attribute__((__always_inline__, __gnu_inline__, __artificial__)) errno_t  \
        fn
#define CHECKED_MEM_HELPER extern __inline __attribute__((__always_inline__, __gnu_inline__))
#endif

#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wgcc-compat" /* diagnose_if below */
/* The annotators are marked unused for the wrappers that a program never calls. */
#pragma clang diagnostic ignored "-Wused-but-marked-unused"
#else
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#endif

/* What the object-size builtins answer for an object whose size the compiler does not know. */
#define CHECKED_MEM_UNKNOWN_SIZE __SIZE_MAX__

#ifdef CHECKED_MEM_FORTIFIED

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
    T *const checked_mem_dest                                                                   \
        __attribute__((__pass_dynamic_object_size__(CHECKED_MEM_OBJECT_SIZE_TYPE)))
#elif __has_attribute(__pass_object_size__)
#define CHECKED_MEM_DEST(T)                                                                     \
    T *const checked_mem_dest __attribute__((__pass_object_size__(CHECKED_MEM_OBJECT_SIZE_TYPE)))
#endif
#endif


/* Sets the first checked_mem_count elements of the real object to the value, in lengths the
 * primitives take, then reports the broken rule. Inlined into the refusing branch, so that where
 * that branch is folded away no trace of it remains. */
#define CHECKED_MEM_FORTIFY_REFUSE(T, set)                                                      \
    CHECKED_MEM_HELPER errno_t                                                                  \
        checked_mem_fortify_refuse_##set(void *checked_mem_object,                              \
                                         __SIZE_TYPE__ checked_mem_count, T checked_mem_value,  \
                                         const char *checked_mem_msg)                           \
    {                                                                                           \
        T *checked_mem_d = CHECKED_MEM_CAST(T *, checked_mem_object);                           \
        CHECKED_MEM_ANNOTATE_WRITTEN(checked_mem_d, checked_mem_count * sizeof(T));             \
        while (checked_mem_count > MAX_MEM_BYTES / sizeof(T)) {                                 \
            set(checked_mem_d, MAX_MEM_BYTES / sizeof(T), checked_mem_value);                   \
            checked_mem_d += MAX_MEM_BYTES / sizeof(T);                                         \
            checked_mem_count -= MAX_MEM_BYTES / sizeof(T);                                     \
        }                                                                                       \
        set(checked_mem_d, CHECKED_MEM_CAST(uint32_t, checked_mem_count), checked_mem_value);   \
        invoke_safe_mem_constraint_handler(checked_mem_msg, CHECKED_MEM_NULL, MEM_EBOUNDS);     \
        return MEM_EBOUNDS;                                                                     \
    }
CHECKED_MEM_FORTIFY_REFUSE(uint8_t, mem_prim_set)
CHECKED_MEM_FORTIFY_REFUSE(uint16_t, mem_prim_set16)
CHECKED_MEM_FORTIFY_REFUSE(uint32_t, mem_prim_set32)
/* A compare's refusal writes nothing of its ranges: *diff (where diff is not null) becomes -1,
 * as on the library's broken rules, before the handler runs. */
CHECKED_MEM_HELPER errno_t
checked_mem_fortify_refuse_compare(int *checked_mem_diff, const char *checked_mem_msg)
{
    if (checked_mem_diff != CHECKED_MEM_NULL) {
        CHECKED_MEM_ANNOTATE_WRITTEN(checked_mem_diff, sizeof *checked_mem_diff);
        *checked_mem_diff = -1;
    }
    invoke_safe_mem_constraint_handler(checked_mem_msg, CHECKED_MEM_NULL, MEM_EBOUNDS);
    return MEM_EBOUNDS;
}

/* Where dmax is a constant and dest's object has a static size, one that no run-time value
 * changes, and dmax is too large, the call does not compile. clang decides it at the call site,
 * where only what is constant whatever the run-time values folds. GCC keeps the call of an
 * error-attributed function only on a path it cannot remove, but after inlining and path
 * duplication a size that depends on a run-time index (`&buf[k + i]`) can fold to a constant
 * on a path of its own: there the largest and the smallest size the compiler can give the
 * object (the object-size builtin's types 0 and 2, or 1 and 3) differ, and only where they are
 * the same does the call not compile. Every other dmax beyond the object is refused at run
 * time. */
#define CHECKED_MEM_FORTIFY_MESSAGE(fn) #fn ": dmax exceeds the size of dest's object"
#if defined(__clang__)
#define CHECKED_MEM_FORTIFY_CONSTANT_CHECK(fn, ST)
#define CHECKED_MEM_FORTIFY_REFUSES(T)                                                          \
    (__builtin_object_size(checked_mem_dest, CHECKED_MEM_OBJECT_SIZE_TYPE) !=                   \
         CHECKED_MEM_UNKNOWN_SIZE &&                                                            \
     checked_mem_dmax >                                                                         \
         __builtin_object_size(checked_mem_dest, CHECKED_MEM_OBJECT_SIZE_TYPE) / sizeof(T))
#define CHECKED_MEM_FORTIFY_DIAGNOSE(fn, T)                                                    \
    __attribute__((__diagnose_if__(CHECKED_MEM_FORTIFY_REFUSES(T),                              \
                                   CHECKED_MEM_FORTIFY_MESSAGE(fn), "error")))
#else
#define CHECKED_MEM_STATIC_SIZE(p) __builtin_object_size((p), CHECKED_MEM_OBJECT_SIZE_TYPE)
#define CHECKED_MEM_FORTIFY_REFUSES(T) 0
#define CHECKED_MEM_FORTIFY_CONSTANT_CHECK(fn, ST)                                              \
    if (__builtin_constant_p(checked_mem_dmax) &&                                               \
        __builtin_constant_p(CHECKED_MEM_STATIC_SIZE(checked_mem_dest)) &&                      \
        CHECKED_MEM_STATIC_SIZE(checked_mem_dest) ==                                            \
            __builtin_object_size(checked_mem_dest, CHECKED_MEM_OBJECT_SIZE_TYPE | 2) &&        \
        checked_mem_dmax > CHECKED_MEM_STATIC_SIZE(checked_mem_dest) / sizeof(ST))              \
    checked_mem_fortify_constant_error_##fn()
#define CHECKED_MEM_FORTIFY_DIAGNOSE(fn, T)
#endif

/* The fortified mode's check, first in the wrapper of fn, whose elements are of type ST: dmax
 * against the object's size as the compiler knows it at run time (checked_mem_size, in
 * elements); `refusal` clears or fills the object. */
#define CHECKED_MEM_FORTIFY_ERROR(fn)                                                           \
    extern void checked_mem_fortify_constant_error_##fn(void)                                   \
        __attribute__((__error__(CHECKED_MEM_FORTIFY_MESSAGE(fn))));
#define CHECKED_MEM_FORTIFY_CHECK(fn, ST, refusal)                                              \
    const __SIZE_TYPE__ checked_mem_size = CHECKED_MEM_OBJECT_SIZE(checked_mem_dest) / sizeof(ST); \
    if (__builtin_expect(CHECKED_MEM_OBJECT_SIZE(checked_mem_dest) != CHECKED_MEM_UNKNOWN_SIZE && \
                             checked_mem_dmax > checked_mem_size,                               \
                         0)) {                                                                  \
        CHECKED_MEM_FORTIFY_CONSTANT_CHECK(fn, ST);                                             \
        return refusal;                                                                         \
    }

#else /* not fortified */
#define CHECKED_MEM_FORTIFY_REFUSES(T) 0
#define CHECKED_MEM_FORTIFY_ERROR(fn)
#define CHECKED_MEM_FORTIFY_CHECK(fn, ST, refusal)
#define CHECKED_MEM_FORTIFY_DIAGNOSE(fn, T)
#endif

#ifndef CHECKED_MEM_DEST
#define CHECKED_MEM_DEST(T) T *checked_mem_dest
#endif

/* The exported function under a second name without the access attributes, which every wrapper
 * calls: the caller's call was checked against them already, and a call that leaves the inline
 * path for the library after its pointer tests failed is not taken for a call with a null
 * pointer or a wrong capacity in correct code. */
#define CHECKED_MEM_STRING(x) #x
#define CHECKED_MEM_SYMBOL(prefix, fn) CHECKED_MEM_STRING(prefix) #fn
#define CHECKED_MEM_PLAIN(fn, params)                                                           \
    extern errno_t checked_mem_plain_##fn params __asm__(                                       \
        CHECKED_MEM_SYMBOL(__USER_LABEL_PREFIX__, fn));

/* clang's diagnostics of a call that it can tell at its line is wrong, those GCC gives through
 * the access attributes: a dmax beyond dest's object, an smax beyond src's (each as the smallest
 * subobject the pointer points into, in elements of type ST), and a literal null pointer. They
 * are warnings, as GCC's are; a dmax that the fortified mode's error refuses is left to it. */
#if defined(__clang__)
#define CHECKED_MEM_BEYOND(p, n, ST)                                                            \
    (__builtin_object_size((p), 1) != CHECKED_MEM_UNKNOWN_SIZE &&                               \
     (n) > __builtin_object_size((p), 1) / sizeof(ST))
#define CHECKED_MEM_WARN_IF(condition, message)                                                 \
    __attribute__((__diagnose_if__(condition, message, "warning")))
#define CHECKED_MEM_DIAGNOSE_DEST(fn, ST)                                                       \
    CHECKED_MEM_WARN_IF(CHECKED_MEM_BEYOND(checked_mem_dest, checked_mem_dmax, ST) &&           \
                            !CHECKED_MEM_FORTIFY_REFUSES(ST),                                   \
                        #fn ": dmax is beyond the size of dest's object")                       \
    CHECKED_MEM_WARN_IF(!checked_mem_dest, #fn ": dest is a null pointer")
#define CHECKED_MEM_DIAGNOSE_SRC(fn, ST)                                                        \
    CHECKED_MEM_WARN_IF(CHECKED_MEM_BEYOND(checked_mem_src, checked_mem_smax, ST),              \
                        #fn ": smax is beyond the size of src's object")                        \
    CHECKED_MEM_WARN_IF(!checked_mem_src, #fn ": src is a null pointer")
#else
#define CHECKED_MEM_DIAGNOSE_DEST(fn, ST)
#define CHECKED_MEM_DIAGNOSE_SRC(fn, ST)
#endif
#define CHECKED_MEM_DIAGNOSE_RANGES(fn, ST)                                                     \
    CHECKED_MEM_DIAGNOSE_DEST(fn, ST) CHECKED_MEM_DIAGNOSE_SRC(fn, ST)

#ifdef CHECKED_MEM_CONSTANT_SIZES
/* Constant sizes. Where dmax and smax (a fill's n) are compile-time constants that keep the
 * length rules (dmax within 1 and the limit, smax within 1 and dmax; a fill's n at most dmax)
 * and the call touches at most CHECKED_MEM_INLINE_MAX bytes, those rules are decided here at
 * compile time; dest and src set and (for a copy) the ranges apart, tested as the library tests
 * them, make the call the compiler's own copy, move or fill, which is then MEM_OK. The ranges
 * overlap exactly when dest - src, modulo the address space, lies within (-dmax, smax) bytes:
 * shifted up by dmax - 1, one unsigned comparison with a constant. A move goes through
 * registers (checked_mem_inline_move_): every load comes before the first store, so
 * overlapping moves are exact. (A copy's ranges are apart by then; GCC's -Wrestrict, which
 * cannot see that on a path it has not yet removed, is off for this layer.) Any other call, and
 * every call that might break a rule, goes to the library, which decides every rule with its
 * message, status and clearing. A fill's stores (and a wipe's: memzero_s with a constant dmax is
 * the fill of dmax zeros) are kept as the library keeps them: the empty asm after them may read
 * dest, so they are never removed as dead. */
#define CHECKED_MEM_INLINE_MAX 128
/* Whether the object at p, as far as the compiler knows it, holds `bytes` bytes, and is not
 * known to be null. Where it is known not to, the call goes to the library, which decides it by
 * its rules (the compiler has warned of it at the caller's line). */
#define CHECKED_MEM_WITHIN_OBJECT(p, bytes)                                                     \
    (__builtin_object_size((p), 0) >= (bytes) &&                                                \
     !(__builtin_constant_p(CHECKED_MEM_ADDRESS(p) == 0) && CHECKED_MEM_ADDRESS(p) == 0))
/* A move of a constant n <= CHECKED_MEM_INLINE_MAX bytes in registers: a chunk at each end
 * (integers of 1 to 8 bytes up to 16 bytes, then one, two or four 16-byte vectors at each end),
 * every load before the first store, so it is exact for overlapping ranges. Written out because
 * GCC calls memmove for most constant sizes, and keeps a temporary buffer's stores on the
 * stack. */
typedef unsigned char checked_mem_chunk16_
    __attribute__((__vector_size__(16), __aligned__(1), __may_alias__));
typedef uint64_t checked_mem_chunk8_ __attribute__((__aligned__(1), __may_alias__));
typedef uint32_t checked_mem_chunk4_ __attribute__((__aligned__(1), __may_alias__));
typedef uint16_t checked_mem_chunk2_ __attribute__((__aligned__(1), __may_alias__));
#define CHECKED_MEM_ENDS(T, K, n)                                                               \
    {                                                                                           \
        T checked_mem_h[K], checked_mem_t[K];                                                   \
        for (size_t checked_mem_k = 0; checked_mem_k < (K); ++checked_mem_k) {                  \
            checked_mem_h[checked_mem_k] = *CHECKED_MEM_REINTERPRET(                            \
                const T *, checked_mem_s + checked_mem_k * sizeof(T));                          \
            checked_mem_t[checked_mem_k] = *CHECKED_MEM_REINTERPRET(                            \
                const T *, checked_mem_s + (n) - ((K) - checked_mem_k) * sizeof(T));            \
        }                                                                                       \
        for (size_t checked_mem_k = 0; checked_mem_k < (K); ++checked_mem_k) {                  \
            *CHECKED_MEM_REINTERPRET(T *, checked_mem_d + checked_mem_k * sizeof(T)) =          \
                checked_mem_h[checked_mem_k];                                                   \
            *CHECKED_MEM_REINTERPRET(T *,                                                       \
                                     checked_mem_d + (n) - ((K) - checked_mem_k) * sizeof(T)) = \
                checked_mem_t[checked_mem_k];                                                   \
        }                                                                                       \
    }
CHECKED_MEM_HELPER __attribute__((__artificial__)) void
checked_mem_inline_move_(void *checked_mem_dest, const void *checked_mem_src, size_t checked_mem_n)
{
    unsigned char *const checked_mem_d = CHECKED_MEM_CAST(unsigned char *, checked_mem_dest);
    const unsigned char *const checked_mem_s =
        CHECKED_MEM_CAST(const unsigned char *, checked_mem_src);
    if (checked_mem_n >= 65)
        CHECKED_MEM_ENDS(checked_mem_chunk16_, 4u, checked_mem_n)
    else if (checked_mem_n >= 33)
        CHECKED_MEM_ENDS(checked_mem_chunk16_, 2u, checked_mem_n)
    else if (checked_mem_n >= 17)
        CHECKED_MEM_ENDS(checked_mem_chunk16_, 1u, checked_mem_n)
    else if (checked_mem_n >= 8)
        CHECKED_MEM_ENDS(checked_mem_chunk8_, 1u, checked_mem_n)
    else if (checked_mem_n >= 4)
        CHECKED_MEM_ENDS(checked_mem_chunk4_, 1u, checked_mem_n)
    else if (checked_mem_n >= 2)
        CHECKED_MEM_ENDS(checked_mem_chunk2_, 1u, checked_mem_n)
    else if (checked_mem_n == 1)
        *checked_mem_d = *checked_mem_s;
}
#undef CHECKED_MEM_ENDS
/* Whether the dbytes from address d and the sbytes from s are apart (dbytes and sbytes constants
 * of at least 1): d - s outside (-dbytes, sbytes), shifted up by dbytes - 1. The sum wraps as
 * the addresses do: on 32-bit targets rsize_t is wider than they are, hence the mask. */
#define CHECKED_MEM_APART(d, s, dbytes, sbytes)                                                 \
    ((((d) - (s) + (dbytes) - 1) & __UINTPTR_MAX__) >= (dbytes) + (sbytes) - 1)
#define CHECKED_MEM_CONSTANT_COPY(fn, ST, limit, overlap)                                       \
    if (__builtin_constant_p(checked_mem_dmax) && __builtin_constant_p(checked_mem_smax) &&    \
        checked_mem_dmax - 1 < (limit) && checked_mem_smax - 1 < checked_mem_dmax &&           \
        checked_mem_smax <= CHECKED_MEM_INLINE_MAX / sizeof(ST) &&                              \
        CHECKED_MEM_WITHIN_OBJECT(checked_mem_dest, checked_mem_dmax * sizeof(ST)) &&           \
        CHECKED_MEM_WITHIN_OBJECT(checked_mem_src, checked_mem_smax * sizeof(ST))) {            \
        const __UINTPTR_TYPE__ checked_mem_d = CHECKED_MEM_ADDRESS(checked_mem_dest);           \
        const __UINTPTR_TYPE__ checked_mem_s = CHECKED_MEM_ADDRESS(checked_mem_src);            \
        if (__builtin_expect(checked_mem_d != 0 && checked_mem_s != 0 &&                        \
                                 (!(overlap) ||                                                 \
                                  CHECKED_MEM_APART(checked_mem_d, checked_mem_s,               \
                                                    checked_mem_dmax * sizeof(ST),              \
                                                    checked_mem_smax * sizeof(ST))),            \
                             1)) {                                                              \
            if (overlap)                                                                        \
                __builtin_memcpy(checked_mem_dest, checked_mem_src,                             \
                                 checked_mem_smax * sizeof(ST));                                \
            else                                                                                \
                checked_mem_inline_move_(checked_mem_dest, checked_mem_src,                     \
                                         checked_mem_smax * sizeof(ST));                        \
            return MEM_OK;                                                                      \
        }                                                                                       \
        return checked_mem_plain_##fn(checked_mem_dest, checked_mem_dmax, checked_mem_src,      \
                                      checked_mem_smax);                                        \
    }
/* n elements of dest set to `stored`, kept: the empty asm after the stores may read dest, so
 * they are never removed as dead, as the library keeps its own. */
#define CHECKED_MEM_INLINE_STORES(ST, n, stored)                                                \
    {                                                                                           \
        void *const checked_mem_p = checked_mem_dest;                                           \
        ST *const checked_mem_d = CHECKED_MEM_CAST(ST *, checked_mem_p);                        \
        const ST checked_mem_v = stored;                                                        \
        for (rsize_t checked_mem_i = 0; checked_mem_i < (n); ++checked_mem_i)                   \
            checked_mem_d[checked_mem_i] = checked_mem_v;                                       \
        __asm__ __volatile__("" : : "r"(checked_mem_d) : "memory");                            \
    }
#define CHECKED_MEM_CONSTANT_FILL(fn, ST, limit, stored)                                        \
    if (__builtin_constant_p(checked_mem_dmax) && __builtin_constant_p(checked_mem_n) &&       \
        checked_mem_dmax <= (limit) && checked_mem_n <= checked_mem_dmax &&                    \
        checked_mem_n <= CHECKED_MEM_INLINE_MAX / sizeof(ST) &&                                \
        CHECKED_MEM_WITHIN_OBJECT(checked_mem_dest, checked_mem_dmax * sizeof(ST))) {           \
        if (__builtin_expect(checked_mem_dest != CHECKED_MEM_NULL, 1)) {                        \
            CHECKED_MEM_INLINE_STORES(ST, checked_mem_n, stored)                                \
            return MEM_OK;                                                                      \
        }                                                                                       \
        return checked_mem_plain_##fn(checked_mem_dest, checked_mem_dmax, checked_mem_value,   \
                                      checked_mem_n);                                           \
    }
/* A wipe: dmax within 1 and the limit, as the library's rules ask. */
#define CHECKED_MEM_CONSTANT_ZERO(fn, ST, limit)                                                \
    if (__builtin_constant_p(checked_mem_dmax) && checked_mem_dmax - 1 < (limit) &&            \
        checked_mem_dmax <= CHECKED_MEM_INLINE_MAX / sizeof(ST) &&                             \
        CHECKED_MEM_WITHIN_OBJECT(checked_mem_dest, checked_mem_dmax * sizeof(ST))) {           \
        if (__builtin_expect(checked_mem_dest != CHECKED_MEM_NULL, 1)) {                        \
            CHECKED_MEM_INLINE_STORES(ST, checked_mem_dmax, 0)                                  \
            return MEM_OK;                                                                      \
        }                                                                                       \
        return checked_mem_plain_##fn(checked_mem_dest, checked_mem_dmax);                      \
    }
#else
#define CHECKED_MEM_CONSTANT_COPY(fn, ST, limit, overlap)
#define CHECKED_MEM_CONSTANT_FILL(fn, ST, limit, stored)
#define CHECKED_MEM_CONSTANT_ZERO(fn, ST, limit)
#endif

/* The wrapper of fn, whose elements are of type ST: the parameters and the exported function's
 * arguments are those of a copy or move, a fill, a wipe or a compare; `refusal` is the
 * fortified mode's, the annotation is defined with the wrapper in `annotator`. */
#define CHECKED_MEM_INLINE_WRAPPER(fn, ST, params, diagnostics, refusal, constant, annotator,   \
                                   args)                                                        \
    CHECKED_MEM_FORTIFY_ERROR(fn)                                                               \
    annotator                                                                                   \
    CHECKED_MEM_WRAPPER_DEFINITION(fn)                                                          \
    params CHECKED_MEM_FORTIFY_DIAGNOSE(fn, ST) diagnostics                                     \
    {                                                                                           \
        CHECKED_MEM_FORTIFY_CHECK(fn, ST, refusal)                                              \
        constant CHECKED_MEM_ANNOTATE(fn, args);                                                \
        return checked_mem_plain_##fn args;                                                     \
    }
#define CHECKED_MEM_REFUSAL(fn) #fn ": dmax exceeds object size"
#define CHECKED_MEM_INLINE_COPY_OR_MOVE(fn, T, ST, set, limit, overlap)                         \
    CHECKED_MEM_PLAIN(fn, (T * checked_mem_dest, rsize_t checked_mem_dmax,                      \
                           const T *checked_mem_src, rsize_t checked_mem_smax))                 \
    CHECKED_MEM_INLINE_WRAPPER(                                                                 \
        fn, ST,                                                                                 \
        (CHECKED_MEM_DEST(T), rsize_t checked_mem_dmax, const T *checked_mem_src,               \
         rsize_t checked_mem_smax),                                                             \
        CHECKED_MEM_DIAGNOSE_RANGES(fn, ST),                                                    \
        checked_mem_fortify_refuse_##set(checked_mem_dest, checked_mem_size, 0,                 \
                                         CHECKED_MEM_REFUSAL(fn)),                              \
        CHECKED_MEM_CONSTANT_COPY(fn, ST, limit, overlap),                                      \
        CHECKED_MEM_ANNOTATOR_COPY(fn, sizeof(ST), limit, overlap),                             \
        (checked_mem_dest, checked_mem_dmax, checked_mem_src, checked_mem_smax))
/* A checked copy (overlapping ranges refused) or move of elements of type ST through T *, whose
 * fortified refusal clears with the primitive `set`, with dmax at most `limit`. */
#define CHECKED_MEM_INLINE_COPY(fn, T, ST, set, limit)                                          \
    CHECKED_MEM_INLINE_COPY_OR_MOVE(fn, T, ST, set, limit, 1)
#define CHECKED_MEM_INLINE_MOVE(fn, T, ST, set, limit)                                          \
    CHECKED_MEM_INLINE_COPY_OR_MOVE(fn, T, ST, set, limit, 0)
/* A checked fill of elements of type ST through T *, value of type VT, which the fill stores as
 * `stored`. */
#define CHECKED_MEM_INLINE_FILL(fn, T, VT, ST, set, limit, stored)                              \
    CHECKED_MEM_PLAIN(fn, (T * checked_mem_dest, rsize_t checked_mem_dmax, VT checked_mem_value, \
                           rsize_t checked_mem_n))                                              \
    CHECKED_MEM_INLINE_WRAPPER(                                                                 \
        fn, ST,                                                                                 \
        (CHECKED_MEM_DEST(T), rsize_t checked_mem_dmax, VT checked_mem_value,                   \
         rsize_t checked_mem_n),                                                                \
        CHECKED_MEM_DIAGNOSE_DEST(fn, ST),                                                      \
        checked_mem_fortify_refuse_##set(checked_mem_dest, checked_mem_size, stored,            \
                                         CHECKED_MEM_REFUSAL(fn)),                              \
        CHECKED_MEM_CONSTANT_FILL(fn, ST, limit, stored),                                       \
        CHECKED_MEM_ANNOTATOR_FILL(fn, VT, sizeof(ST), limit),                                  \
        (checked_mem_dest, checked_mem_dmax, checked_mem_value, checked_mem_n))
/* A checked wipe of elements of type ST through T *: the fortified refusal clears the object,
 * as a copy's does. */
#define CHECKED_MEM_INLINE_ZERO(fn, T, ST, set, limit)                                          \
    CHECKED_MEM_PLAIN(fn, (T * checked_mem_dest, rsize_t checked_mem_dmax))                     \
    CHECKED_MEM_INLINE_WRAPPER(fn, ST, (CHECKED_MEM_DEST(T), rsize_t checked_mem_dmax),         \
                               CHECKED_MEM_DIAGNOSE_DEST(fn, ST),                               \
                               checked_mem_fortify_refuse_##set(checked_mem_dest,               \
                                                                checked_mem_size, 0,            \
                                                                CHECKED_MEM_REFUSAL(fn)),       \
                               CHECKED_MEM_CONSTANT_ZERO(fn, ST, limit),                        \
                               CHECKED_MEM_ANNOTATOR_ZERO(fn, sizeof(ST), limit),               \
                               (checked_mem_dest, checked_mem_dmax))
/* A checked compare of elements of type ST through const T *. Its fortified refusal writes
 * nothing of either range, and src is measured as a copy's is: not at all (the compilers warn
 * of a constant smax beyond it, at the caller's line). A compare has no constant-size path: its
 * constant time is the library's kernel's, which no inline loop the compiler may rewrite into
 * an early exit could promise. */
#define CHECKED_MEM_INLINE_COMPARE(fn, T, ST, limit)                                            \
    CHECKED_MEM_PLAIN(fn, (const T *checked_mem_dest, rsize_t checked_mem_dmax,                 \
                           const T *checked_mem_src, rsize_t checked_mem_smax,                  \
                           int *checked_mem_diff))                                              \
    CHECKED_MEM_INLINE_WRAPPER(                                                                 \
        fn, ST,                                                                                 \
        (CHECKED_MEM_DEST(const T), rsize_t checked_mem_dmax, const T *checked_mem_src,         \
         rsize_t checked_mem_smax, int *checked_mem_diff),                                      \
        CHECKED_MEM_DIAGNOSE_RANGES(fn, ST),                                                    \
        checked_mem_fortify_refuse_compare(checked_mem_diff, CHECKED_MEM_REFUSAL(fn)), ,        \
        CHECKED_MEM_ANNOTATOR_COMPARE(fn, sizeof(ST), limit),                                   \
        (checked_mem_dest, checked_mem_dmax, checked_mem_src, checked_mem_smax, checked_mem_diff))

CHECKED_MEM_INLINE_COPY(memcpy_s, void, uint8_t, mem_prim_set, MAX_MEM_BYTES)
CHECKED_MEM_INLINE_COPY(memcpy16_s, uint16_t, uint16_t, mem_prim_set16, MAX_MEM_ELEMS16)
CHECKED_MEM_INLINE_COPY(memcpy32_s, uint32_t, uint32_t, mem_prim_set32, MAX_MEM_ELEMS32)
CHECKED_MEM_INLINE_MOVE(memmove_s, void, uint8_t, mem_prim_set, MAX_MEM_BYTES)
CHECKED_MEM_INLINE_MOVE(memmove16_s, uint16_t, uint16_t, mem_prim_set16, MAX_MEM_ELEMS16)
CHECKED_MEM_INLINE_MOVE(memmove32_s, uint32_t, uint32_t, mem_prim_set32, MAX_MEM_ELEMS32)
/* wchar_t's elements are cleared as those of the element functions of its width. */
#if __SIZEOF_WCHAR_T__ == 2
CHECKED_MEM_INLINE_COPY(wmemcpy_s, wchar_t, uint16_t, mem_prim_set16, MAX_MEM_ELEMS16)
CHECKED_MEM_INLINE_MOVE(wmemmove_s, wchar_t, uint16_t, mem_prim_set16, MAX_MEM_ELEMS16)
#else
CHECKED_MEM_INLINE_COPY(wmemcpy_s, wchar_t, uint32_t, mem_prim_set32, MAX_MEM_ELEMS32)
CHECKED_MEM_INLINE_MOVE(wmemmove_s, wchar_t, uint32_t, mem_prim_set32, MAX_MEM_ELEMS32)
#endif
CHECKED_MEM_INLINE_FILL(memset_s, void, int, uint8_t, mem_prim_set, MAX_MEM_BYTES,
                        CHECKED_MEM_CAST(uint8_t, checked_mem_value))
CHECKED_MEM_INLINE_FILL(memset16_s, uint16_t, uint16_t, uint16_t, mem_prim_set16, MAX_MEM_ELEMS16,
                        checked_mem_value)
CHECKED_MEM_INLINE_FILL(memset32_s, uint32_t, uint32_t, uint32_t, mem_prim_set32, MAX_MEM_ELEMS32,
                        checked_mem_value)
CHECKED_MEM_INLINE_ZERO(memzero_s, void, uint8_t, mem_prim_set, MAX_MEM_BYTES)
CHECKED_MEM_INLINE_ZERO(memzero16_s, uint16_t, uint16_t, mem_prim_set16, MAX_MEM_ELEMS16)
CHECKED_MEM_INLINE_ZERO(memzero32_s, uint32_t, uint32_t, mem_prim_set32, MAX_MEM_ELEMS32)
CHECKED_MEM_INLINE_COMPARE(memcmp_s, void, uint8_t, MAX_MEM_BYTES)
CHECKED_MEM_INLINE_COMPARE(memcmp16_s, uint16_t, uint16_t, MAX_MEM_ELEMS16)
CHECKED_MEM_INLINE_COMPARE(memcmp32_s, uint32_t, uint32_t, MAX_MEM_ELEMS32)

#ifdef CHECKED_MEM_THROUGH_MACROS
/* The macros take their arguments as they come, and so name none. */
#define memcpy_s(...) checked_mem_inline_memcpy_s(__VA_ARGS__)
#define memcpy16_s(...) checked_mem_inline_memcpy16_s(__VA_ARGS__)
#define memcpy32_s(...) checked_mem_inline_memcpy32_s(__VA_ARGS__)
#define memmove_s(...) checked_mem_inline_memmove_s(__VA_ARGS__)
#define memmove16_s(...) checked_mem_inline_memmove16_s(__VA_ARGS__)
#define memmove32_s(...) checked_mem_inline_memmove32_s(__VA_ARGS__)
#define wmemcpy_s(...) checked_mem_inline_wmemcpy_s(__VA_ARGS__)
#define wmemmove_s(...) checked_mem_inline_wmemmove_s(__VA_ARGS__)
#define memset_s(...) checked_mem_inline_memset_s(__VA_ARGS__)
#define memset16_s(...) checked_mem_inline_memset16_s(__VA_ARGS__)
#define memset32_s(...) checked_mem_inline_memset32_s(__VA_ARGS__)
#define memzero_s(...) checked_mem_inline_memzero_s(__VA_ARGS__)
#define memzero16_s(...) checked_mem_inline_memzero16_s(__VA_ARGS__)
#define memzero32_s(...) checked_mem_inline_memzero32_s(__VA_ARGS__)
#define memcmp_s(...) checked_mem_inline_memcmp_s(__VA_ARGS__)
#define memcmp16_s(...) checked_mem_inline_memcmp16_s(__VA_ARGS__)
#define memcmp32_s(...) checked_mem_inline_memcmp32_s(__VA_ARGS__)
#endif

#ifdef CHECKED_MEM_ANNOTATED
/* The primitives' wrappers, under a sanitizer only: the primitives check nothing, so the
 * annotation is all there is. A fill or a move of elements of type ST through T *. */
#define CHECKED_MEM_INLINE_PRIMITIVE(fn, params, annotator, args)                               \
    annotator                                                                                   \
    static __inline __attribute__((__always_inline__, __artificial__)) void                     \
        checked_mem_inline_##fn params                                                          \
    {                                                                                           \
        CHECKED_MEM_ANNOTATE(fn, args);                                                         \
        (fn)args;                                                                               \
    }
#define CHECKED_MEM_INLINE_PRIM_SET(fn, T, ST)                                                  \
    CHECKED_MEM_INLINE_PRIMITIVE(                                                               \
        fn, (T * checked_mem_dest, uint32_t checked_mem_len, ST checked_mem_value),             \
        CHECKED_MEM_ANNOTATOR_SET(fn, sizeof(ST)),                                              \
        (checked_mem_dest, checked_mem_len, checked_mem_value))
#define CHECKED_MEM_INLINE_PRIM_MOVE(fn, T, ST)                                                 \
    CHECKED_MEM_INLINE_PRIMITIVE(                                                               \
        fn, (T * checked_mem_dest, const T *checked_mem_src, uint32_t checked_mem_len),         \
        CHECKED_MEM_ANNOTATOR_MOVE(fn, sizeof(ST)),                                             \
        (checked_mem_dest, checked_mem_src, checked_mem_len))

CHECKED_MEM_INLINE_PRIM_SET(mem_prim_set, void, uint8_t)
CHECKED_MEM_INLINE_PRIM_SET(mem_prim_set16, uint16_t, uint16_t)
CHECKED_MEM_INLINE_PRIM_SET(mem_prim_set32, uint32_t, uint32_t)
CHECKED_MEM_INLINE_PRIM_MOVE(mem_prim_move, void, uint8_t)
CHECKED_MEM_INLINE_PRIM_MOVE(mem_prim_move8, uint8_t, uint8_t)
CHECKED_MEM_INLINE_PRIM_MOVE(mem_prim_move16, uint16_t, uint16_t)
CHECKED_MEM_INLINE_PRIM_MOVE(mem_prim_move32, uint32_t, uint32_t)

#define mem_prim_set(...) checked_mem_inline_mem_prim_set(__VA_ARGS__)
#define mem_prim_set16(...) checked_mem_inline_mem_prim_set16(__VA_ARGS__)
#define mem_prim_set32(...) checked_mem_inline_mem_prim_set32(__VA_ARGS__)
#define mem_prim_move(...) checked_mem_inline_mem_prim_move(__VA_ARGS__)
#define mem_prim_move8(...) checked_mem_inline_mem_prim_move8(__VA_ARGS__)
#define mem_prim_move16(...) checked_mem_inline_mem_prim_move16(__VA_ARGS__)
#define mem_prim_move32(...) checked_mem_inline_mem_prim_move32(__VA_ARGS__)
#endif /* annotated */

#if defined(__clang__)
#pragma clang diagnostic pop
#else
#pragma GCC diagnostic pop
#endif

#endif /* fortified or annotated */

#endif /* CHECKED_MEM_FORTIFY_H */

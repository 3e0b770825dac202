/*
 * checked_mem's sanitizer annotations: what each call tells AddressSanitizer or MemorySanitizer
 * about the library's accesses, before the library makes them. Reached only through
 * <checked_mem/checked_mem.h>, which describes them, by way of the inline layer
 * (<checked_mem/fortify.h>) whose wrappers call them.
 *
 * For each wrapped function fn the layer defines an annotator (CHECKED_MEM_ANNOTATOR_COPY and
 * its siblings) and calls it with the call's own arguments (CHECKED_MEM_ANNOTATE). Without a
 * sanitizer both are empty.
 */
#ifndef CHECKED_MEM_SANITIZER_H
#define CHECKED_MEM_SANITIZER_H

#ifndef CHECKED_MEM_REACHED_THROUGH_CHECKED_MEM_H
#error "include <checked_mem/checked_mem.h>, not <checked_mem/sanitizer.h>"
#endif

#if defined(CHECKED_MEM_ANNOTATE_ASAN) || defined(CHECKED_MEM_ANNOTATE_MSAN)
#define CHECKED_MEM_ANNOTATED 1

#if defined(CHECKED_MEM_ANNOTATE_ASAN)
#include <sanitizer/asan_interface.h>
#else
#include <sanitizer/msan_interface.h>
#endif

#define CHECKED_MEM_SANITIZER_INLINE static __inline __attribute__((__always_inline__, __unused__))

/* What a call of a checked copy or move touches, as the library's rules decide in their order:
 * nothing (dest null, dmax 0, dmax above the limit), all dmax elements of dest, which it clears
 * (smax 0, smax above dmax, src null, and for a copy overlapping ranges), or smax elements, read
 * from src and written to dest (every rule holds). Addresses compare as integers, as in the
 * library. */
enum checked_mem_reach {
    CHECKED_MEM_TOUCHES_NOTHING,
    CHECKED_MEM_CLEARS_DMAX,
    CHECKED_MEM_COPIES_SMAX
};
CHECKED_MEM_SANITIZER_INLINE enum checked_mem_reach
checked_mem_copy_reach(const void *checked_mem_dest, rsize_t checked_mem_dmax,
                       const void *checked_mem_src, rsize_t checked_mem_smax,
                       __SIZE_TYPE__ checked_mem_width, rsize_t checked_mem_limit,
                       int checked_mem_refuses_overlap)
{
    const uintptr_t checked_mem_d = CHECKED_MEM_ADDRESS(checked_mem_dest);
    const uintptr_t checked_mem_s = CHECKED_MEM_ADDRESS(checked_mem_src);
    if (checked_mem_dest == CHECKED_MEM_NULL || checked_mem_dmax == 0 ||
        checked_mem_dmax > checked_mem_limit)
        return CHECKED_MEM_TOUCHES_NOTHING;
    if (checked_mem_smax == 0 || checked_mem_smax > checked_mem_dmax ||
        checked_mem_src == CHECKED_MEM_NULL)
        return CHECKED_MEM_CLEARS_DMAX;
    if (checked_mem_refuses_overlap &&
        ((checked_mem_d > checked_mem_s &&
          checked_mem_d - checked_mem_s < checked_mem_smax * checked_mem_width) ||
         (checked_mem_s > checked_mem_d &&
          checked_mem_s - checked_mem_d < checked_mem_dmax * checked_mem_width)))
        return CHECKED_MEM_CLEARS_DMAX;
    return CHECKED_MEM_COPIES_SMAX;
}

/* The elements a checked fill writes: none (dest null, dmax above the limit), all dmax (n above
 * dmax), or n. */
CHECKED_MEM_SANITIZER_INLINE rsize_t checked_mem_fill_reach(const void *checked_mem_dest,
                                                            rsize_t checked_mem_dmax,
                                                            rsize_t checked_mem_n,
                                                            rsize_t checked_mem_limit)
{
    if (checked_mem_dest == CHECKED_MEM_NULL || checked_mem_dmax > checked_mem_limit)
        return 0;
    return checked_mem_n > checked_mem_dmax ? checked_mem_dmax : checked_mem_n;
}

/* The elements a checked wipe writes: all dmax where its rules hold (dest set, dmax within 1
 * and the limit), else none. */
CHECKED_MEM_SANITIZER_INLINE rsize_t checked_mem_zero_reach(const void *checked_mem_dest,
                                                            rsize_t checked_mem_dmax,
                                                            rsize_t checked_mem_limit)
{
    return checked_mem_dest != CHECKED_MEM_NULL && checked_mem_dmax - 1 < checked_mem_limit
               ? checked_mem_dmax
               : 0;
}

/* The elements a checked compare reads of each range: smax where every rule holds, else none.
 * It writes *diff whenever diff is set, the rules broken or not. */
CHECKED_MEM_SANITIZER_INLINE rsize_t checked_mem_compare_reach(const void *checked_mem_dest,
                                                               rsize_t checked_mem_dmax,
                                                               const void *checked_mem_src,
                                                               rsize_t checked_mem_smax,
                                                               const int *checked_mem_diff,
                                                               rsize_t checked_mem_limit)
{
    return checked_mem_dest != CHECKED_MEM_NULL && checked_mem_src != CHECKED_MEM_NULL &&
                   checked_mem_diff != CHECKED_MEM_NULL &&
                   checked_mem_dmax - 1 < checked_mem_limit &&
                   checked_mem_smax - 1 < checked_mem_dmax
               ? checked_mem_smax
               : 0;
}

#if defined(CHECKED_MEM_ANNOTATE_ASAN)

/* AddressSanitizer: the first byte of a range that the program may not access is reported as
 * an access of the whole range, read or written, as the sanitizer's own interceptors report
 * one. The report's first frame is the annotator, which is never inlined and whose name holds
 * the function's: "checked_mem_asan_memcpy_s". */
#define CHECKED_MEM_ANNOTATOR_NAME(fn) checked_mem_asan_##fn
/* GCC's wrappers in C are inline definitions of external functions, which may call no function
 * of internal linkage: there the annotators are external, weak and hidden (one in each program
 * or shared object, whichever translation unit's it is), elsewhere static. */
#if defined(__clang__) || defined(__cplusplus)
#define CHECKED_MEM_ASAN_LINKAGE static
#else
#define CHECKED_MEM_ASAN_LINKAGE __attribute__((__weak__, __visibility__("hidden")))
#endif
#if defined(__has_attribute)
#if __has_attribute(__noipa__)
#define CHECKED_MEM_ANNOTATOR CHECKED_MEM_ASAN_LINKAGE __attribute__((__noipa__, __unused__)) void
#endif
#endif
#ifndef CHECKED_MEM_ANNOTATOR
#define CHECKED_MEM_ANNOTATOR CHECKED_MEM_ASAN_LINKAGE __attribute__((__noinline__, __unused__)) void
#endif

/* An address inside the calling function, the report's first frame. */
CHECKED_MEM_ASAN_LINKAGE __attribute__((__noinline__, __unused__)) void *
checked_mem_asan_caller_pc(void)
{
    return __builtin_return_address(0);
}

/* Reports the range's first byte that the program may not access, if there is one. A macro,
 * so that the report's first frame, also in the debug information, is the annotator. */
#define CHECKED_MEM_ASAN_ACCESS(p, bytes, is_write)                                             \
    do {                                                                                        \
        const __SIZE_TYPE__ checked_mem_bytes = (bytes);                                        \
        void *const checked_mem_bad =                                                           \
            __asan_region_is_poisoned(CHECKED_MEM_REINTERPRET(void *, CHECKED_MEM_ADDRESS(p)),    \
                                      checked_mem_bytes);                                   \
        if (checked_mem_bad != CHECKED_MEM_NULL)                                                \
            __asan_report_error(checked_mem_asan_caller_pc(), __builtin_frame_address(0),       \
                                __builtin_frame_address(0), checked_mem_bad, is_write,          \
                                checked_mem_bytes);                                             \
    } while (0)
/* A read of src and a write of dest, bytes each, in the order memcpy's interceptor checks. */
#define CHECKED_MEM_SANITIZE_MOVE(dest, src, bytes)                                             \
    do {                                                                                        \
        CHECKED_MEM_ASAN_ACCESS(src, bytes, 0);                                                 \
        CHECKED_MEM_ASAN_ACCESS(dest, bytes, 1);                                                \
    } while (0)
#define CHECKED_MEM_SANITIZE_WRITE(dest, bytes) CHECKED_MEM_ASAN_ACCESS(dest, bytes, 1)
#define CHECKED_MEM_SANITIZE_READ(src, bytes) CHECKED_MEM_ASAN_ACCESS(src, bytes, 0)

#else /* MemorySanitizer */

/* MemorySanitizer: dest takes src's shadow (its initialisation state) as memmove's interceptor
 * gives it, before the library moves the bytes; whatever a call writes otherwise is
 * initialised. A library built with MemorySanitizer itself carries the shadow with every byte
 * it moves; for ranges apart it arrives where the annotation put it. Overlapping ranges would
 * have their source's shadow changed under the library's feet, so there the annotation first
 * asks whether the library carries shadow: a byte of uninitialised shadow that it moves arrives
 * uninitialised only then. */
#define CHECKED_MEM_ANNOTATOR_NAME(fn) checked_mem_msan_##fn
#define CHECKED_MEM_ANNOTATOR CHECKED_MEM_SANITIZER_INLINE void

CHECKED_MEM_SANITIZER_INLINE int checked_mem_msan_library_carries_shadow(void)
{
    uint8_t checked_mem_from, checked_mem_to = 0;
    __msan_poison(&checked_mem_from, 1);
    (mem_prim_move)(&checked_mem_to, &checked_mem_from, 1);
    return __msan_test_shadow(&checked_mem_to, 1) == 0;
}
CHECKED_MEM_SANITIZER_INLINE void checked_mem_msan_move(void *checked_mem_dest,
                                                        const void *checked_mem_src,
                                                        __SIZE_TYPE__ checked_mem_bytes)
{
    const uintptr_t checked_mem_d = CHECKED_MEM_ADDRESS(checked_mem_dest);
    const uintptr_t checked_mem_s = CHECKED_MEM_ADDRESS(checked_mem_src);
    if ((checked_mem_d - checked_mem_s >= checked_mem_bytes &&
         checked_mem_s - checked_mem_d >= checked_mem_bytes) ||
        !checked_mem_msan_library_carries_shadow())
        __msan_copy_shadow(checked_mem_dest, checked_mem_src, checked_mem_bytes);
}
#define CHECKED_MEM_SANITIZE_MOVE(dest, src, bytes) checked_mem_msan_move(dest, src, bytes)
#define CHECKED_MEM_SANITIZE_WRITE(dest, bytes) __msan_unpoison(dest, bytes)
/* What a compare reads decides its result, as memcmp's interceptor checks: it must be
 * initialised. */
#define CHECKED_MEM_SANITIZE_READ(src, bytes) __msan_check_mem_is_initialized(src, bytes)

#endif /* MemorySanitizer */

/* The annotators, over the sanitizer's three verbs: SANITIZE_MOVE (bytes read from src and
 * written to dest), SANITIZE_WRITE (bytes written to dest) and SANITIZE_READ (bytes read). Each
 * takes the arguments of its function. */
#define CHECKED_MEM_ANNOTATE(fn, args) CHECKED_MEM_ANNOTATOR_NAME(fn) args
#define CHECKED_MEM_ANNOTATOR_COPY(fn, width, limit, refuses_overlap)                           \
    CHECKED_MEM_ANNOTATOR CHECKED_MEM_ANNOTATOR_NAME(fn)(                                       \
        void *checked_mem_dest, rsize_t checked_mem_dmax, const void *checked_mem_src,          \
        rsize_t checked_mem_smax)                                                               \
    {                                                                                           \
        const enum checked_mem_reach checked_mem_r =                                            \
            checked_mem_copy_reach(checked_mem_dest, checked_mem_dmax, checked_mem_src,         \
                                   checked_mem_smax, width, limit, refuses_overlap);            \
        if (checked_mem_r == CHECKED_MEM_COPIES_SMAX)                                           \
            CHECKED_MEM_SANITIZE_MOVE(checked_mem_dest, checked_mem_src,                        \
                                      checked_mem_smax * (width));                              \
        else if (checked_mem_r == CHECKED_MEM_CLEARS_DMAX)                                      \
            CHECKED_MEM_SANITIZE_WRITE(checked_mem_dest, checked_mem_dmax * (width));           \
    }
#define CHECKED_MEM_ANNOTATOR_FILL(fn, VT, width, limit)                                        \
    CHECKED_MEM_ANNOTATOR CHECKED_MEM_ANNOTATOR_NAME(fn)(                                       \
        void *checked_mem_dest, rsize_t checked_mem_dmax, VT checked_mem_value,                 \
        rsize_t checked_mem_n)                                                                  \
    {                                                                                           \
        (void)checked_mem_value;                                                                \
        CHECKED_MEM_SANITIZE_WRITE(checked_mem_dest,                                            \
                                   checked_mem_fill_reach(checked_mem_dest, checked_mem_dmax,   \
                                                          checked_mem_n, limit) *               \
                                       (width));                                                \
    }
#define CHECKED_MEM_ANNOTATOR_ZERO(fn, width, limit)                                            \
    CHECKED_MEM_ANNOTATOR CHECKED_MEM_ANNOTATOR_NAME(fn)(void *checked_mem_dest,                \
                                                         rsize_t checked_mem_dmax)              \
    {                                                                                           \
        CHECKED_MEM_SANITIZE_WRITE(                                                             \
            checked_mem_dest,                                                                   \
            checked_mem_zero_reach(checked_mem_dest, checked_mem_dmax, limit) * (width));       \
    }
#define CHECKED_MEM_ANNOTATOR_COMPARE(fn, width, limit)                                         \
    CHECKED_MEM_ANNOTATOR CHECKED_MEM_ANNOTATOR_NAME(fn)(                                       \
        const void *checked_mem_dest, rsize_t checked_mem_dmax, const void *checked_mem_src,    \
        rsize_t checked_mem_smax, int *checked_mem_diff)                                        \
    {                                                                                           \
        const __SIZE_TYPE__ checked_mem_read =                                                  \
            checked_mem_compare_reach(checked_mem_dest, checked_mem_dmax, checked_mem_src,      \
                                      checked_mem_smax, checked_mem_diff, limit) *              \
            (width);                                                                            \
        CHECKED_MEM_SANITIZE_READ(checked_mem_dest, checked_mem_read);                          \
        CHECKED_MEM_SANITIZE_READ(checked_mem_src, checked_mem_read);                           \
        if (checked_mem_diff != CHECKED_MEM_NULL)                                               \
            CHECKED_MEM_SANITIZE_WRITE(checked_mem_diff, sizeof *checked_mem_diff);             \
    }
#define CHECKED_MEM_ANNOTATOR_SET(fn, width)                                                    \
    CHECKED_MEM_ANNOTATOR CHECKED_MEM_ANNOTATOR_NAME(fn)(                                       \
        void *checked_mem_dest, uint32_t checked_mem_len, uint32_t checked_mem_value)           \
    {                                                                                           \
        (void)checked_mem_value;                                                                \
        CHECKED_MEM_SANITIZE_WRITE(checked_mem_dest,                                            \
                                   CHECKED_MEM_CAST(__SIZE_TYPE__, checked_mem_len) * (width)); \
    }
#define CHECKED_MEM_ANNOTATOR_MOVE(fn, width)                                                   \
    CHECKED_MEM_ANNOTATOR CHECKED_MEM_ANNOTATOR_NAME(fn)(                                       \
        void *checked_mem_dest, const void *checked_mem_src, uint32_t checked_mem_len)          \
    {                                                                                           \
        CHECKED_MEM_SANITIZE_MOVE(checked_mem_dest, checked_mem_src,                            \
                                  CHECKED_MEM_CAST(__SIZE_TYPE__, checked_mem_len) * (width));  \
    }
/* What the fortified mode's refusal writes: the object the compiler sees. */
#define CHECKED_MEM_ANNOTATE_WRITTEN(dest, bytes) CHECKED_MEM_SANITIZE_WRITE(dest, bytes)

#else /* no sanitizer */
#define CHECKED_MEM_ANNOTATOR_COPY(fn, width, limit, refuses_overlap)
#define CHECKED_MEM_ANNOTATOR_FILL(fn, VT, width, limit)
#define CHECKED_MEM_ANNOTATOR_ZERO(fn, width, limit)
#define CHECKED_MEM_ANNOTATOR_COMPARE(fn, width, limit)
#define CHECKED_MEM_ANNOTATOR_SET(fn, width)
#define CHECKED_MEM_ANNOTATOR_MOVE(fn, width)
#define CHECKED_MEM_ANNOTATE(fn, args) ((void)0)
#define CHECKED_MEM_ANNOTATE_WRITTEN(dest, bytes) ((void)0)
#endif

#endif /* CHECKED_MEM_SANITIZER_H */

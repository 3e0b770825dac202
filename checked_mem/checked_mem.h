/*
 * checked_mem: bounds-checked memory copies, moves and fills, and the unchecked primitives
 * beneath them.
 *
 * Valid C11 and C++20. Every function has C linkage and lives in the global namespace.
 *
 * A checked function validates its arguments before it touches memory. When a rule is broken it
 * (for the rules after the capacity checks) sets the whole destination capacity to zero (a fill:
 * to its value), calls the constraint handler with a message naming the function and the rule, a
 * null pointer and the status, and then returns that status. On success it returns MEM_OK and
 * calls no handler. The handler is the calling thread's own, if it installed one, else the
 * process-wide one, else ignore_handler_s.
 */
#ifndef CHECKED_MEM_CHECKED_MEM_H
#define CHECKED_MEM_CHECKED_MEM_H

/* The library's version: the one place it is written (the build reads it from here). It follows
 * Semantic Versioning: releases of one major version keep every declaration, status and rule,
 * and the shared library's ABI (soname libchecked_mem.so.MAJOR). */
#define CHECKED_MEM_VERSION_MAJOR 1
#define CHECKED_MEM_VERSION_MINOR 1
#define CHECKED_MEM_VERSION_PATCH 0

#include <stddef.h> /* wchar_t in C */
#include <stdint.h>

/* The library's interface. A shared build exports exactly these functions and hides every other
 * symbol. The static archive's own sources are compiled with CHECKED_MEM_STATIC_BUILD (its build
 * defines it for them alone), which makes the definitions hidden: a user's shared library linked
 * with the archive calls them but exports none of them. Users' code always sees the declarations
 * as default. */
#if defined(__GNUC__) && defined(CHECKED_MEM_STATIC_BUILD)
#define CHECKED_MEM_API __attribute__((__visibility__("hidden")))
#elif defined(__GNUC__)
#define CHECKED_MEM_API __attribute__((__visibility__("default")))
#else
#define CHECKED_MEM_API
#endif

#if defined(__GNUC__)
#define CHECKED_MEM_NORETURN __attribute__((__noreturn__))
#else
#define CHECKED_MEM_NORETURN
#endif

/* What a checked function accesses, for GCC's diagnostics (-Wstringop-overflow,
 * -Wstringop-overread): dest is written within its capacity of dmax elements, src is read for
 * smax elements. Nothing here says a pointer is non-null, so a compiler never assumes it: a null
 * pointer is a rule the functions report. Other compilers see plain declarations. */
#if defined(__has_attribute)
#if __has_attribute(__access__)
#define CHECKED_MEM_ACCESS_COPY                                                                 \
    __attribute__((__access__(__write_only__, 1, 2), __access__(__read_only__, 3, 4)))
#define CHECKED_MEM_ACCESS_FILL __attribute__((__access__(__write_only__, 1, 2)))
#define CHECKED_MEM_ACCESS_COMPARE                                                              \
    __attribute__((__access__(__read_only__, 1, 2), __access__(__read_only__, 3, 4),          \
                   __access__(__write_only__, 5)))
#endif
#endif
#ifndef CHECKED_MEM_ACCESS_COPY
#define CHECKED_MEM_ACCESS_COPY
#define CHECKED_MEM_ACCESS_FILL
#define CHECKED_MEM_ACCESS_COMPARE
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Every parameter name in this header and in its inline layer starts with checked_mem_, so that
 * a user's macro or global of a common name (dest, size, n) changes nothing here.
 *
 * The standard's three types, which other headers declare too (a C library for its own
 * bounds-checked functions, another such library), before this header or after it. Each typedef
 * here is left out where a guard those headers define shows the name declared already (another
 * library's headers guarded by __SAFE_TYPES_H__ and __SAFE_COMPILE_H__ declare them inside their
 * include guards), and this header then defines the guards of the names itself, so that a header
 * included later leaves its own typedef out. The types agree: errno_t is int, rsize_t size_t
 * where size_t has 64 bits, constraint_handler_t the same function type with or without
 * restrict-qualified parameters. Where size_t is narrower (a 32-bit target), another header's
 * rsize_t (size_t) stops the build, rather than pass sizes of the wrong width to the library;
 * there the rsize_t guards are not defined, so that a later header's `typedef size_t rsize_t`
 * conflicts with this one instead of declaring its own functions with 64-bit sizes. */
#if defined(__clang__) && defined(__has_warning)
#if __has_warning("-Wreserved-macro-identifier")
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wreserved-macro-identifier" /* the guards are the C library's */
#define CHECKED_MEM_GUARDS_PUSHED
#endif
#endif

/* Status of a checked function. */
#if !defined(__errno_t_defined) && !defined(_ERRNO_T_DEFINED) && !defined(_ERRNO_T) &&           \
    !defined(__SAFE_TYPES_H__)
typedef int32_t errno_t;
#endif
#ifndef __errno_t_defined
#define __errno_t_defined 1
#endif
#ifndef _ERRNO_T_DEFINED
#define _ERRNO_T_DEFINED
#endif

/* Size or element count handed to a checked function: 64 bits wide on every target. */
#if !defined(__rsize_t_defined) && !defined(_RSIZE_T_DEFINED) && !defined(_RSIZE_T) &&           \
    !defined(__SAFE_TYPES_H__)
typedef uint64_t rsize_t;
#if SIZE_MAX == UINT64_MAX
#define __rsize_t_defined 1
#define _RSIZE_T_DEFINED
#define _RSIZE_T
#endif
#else
/* Another header's rsize_t, which those headers declare as size_t. */
#if SIZE_MAX != UINT64_MAX
#error "checked_mem: rsize_t, declared by a header included before <checked_mem/checked_mem.h>, is size_t, narrower here than the library's 64-bit rsize_t"
#endif
#if defined(__cplusplus)
static_assert(sizeof(rsize_t) == sizeof(uint64_t), "checked_mem: rsize_t must be 64 bits wide");
#elif defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L
_Static_assert(sizeof(rsize_t) == sizeof(uint64_t), "checked_mem: rsize_t must be 64 bits wide");
#else
/* C99: an array of negative size where rsize_t is narrower, whose name says why. */
typedef char checked_mem_rsize_t_must_be_64_bits_wide[sizeof(rsize_t) == sizeof(uint64_t) ? 1 : -1];
#endif
#endif

/* Receives every broken rule: the message, a pointer (always null here) and the status. */
#ifndef __SAFE_COMPILE_H__
typedef void (*constraint_handler_t)(const char *, void *, errno_t);
#endif

#ifdef CHECKED_MEM_GUARDS_PUSHED
#undef CHECKED_MEM_GUARDS_PUSHED
#pragma clang diagnostic pop
#endif

/* Status codes. No other value is ever returned; 402 is not used. */
#define MEM_OK 0
#define MEM_ENULLPTR 400 /* dest or src is null */
#define MEM_EZEROLEN 401 /* dmax or smax is zero */
#define MEM_EBOUNDS 403  /* dmax above the function's limit, or smax (n) above dmax */
#define MEM_EOVERLAP 404 /* the source and destination ranges overlap */

/* Largest accepted dmax: 256 MiB, in each function's unit. wmemcpy_s and wmemmove_s take the
 * limit of the element width of wchar_t (MAX_MEM_ELEMS32 where it has 4 bytes). */
#define MAX_MEM_BYTES 0x10000000   /* bytes: memcpy_s, memmove_s, memset_s */
#define MAX_MEM_ELEMS16 0x8000000  /* 16-bit elements: memcpy16_s, memmove16_s, memset16_s */
#define MAX_MEM_ELEMS32 0x4000000  /* 32-bit elements: memcpy32_s, memmove32_s, memset32_s */

/* The standard's name for the largest size a bounds-checked function accepts, for code that
 * tests it: here the byte limit. A definition by the platform's headers (included above) is
 * kept. */
#ifndef RSIZE_MAX
#define RSIZE_MAX MAX_MEM_BYTES
#endif

/* Checked copies. dmax is the capacity of dest and smax the amount to copy, in the function's
 * unit (bytes, 16-bit or 32-bit elements). */
CHECKED_MEM_API CHECKED_MEM_ACCESS_COPY errno_t memcpy_s(void *checked_mem_dest,
                                                         rsize_t checked_mem_dmax,
                                                         const void *checked_mem_src,
                                                         rsize_t checked_mem_smax);
CHECKED_MEM_API CHECKED_MEM_ACCESS_COPY errno_t memcpy16_s(uint16_t *checked_mem_dest,
                                                           rsize_t checked_mem_dmax,
                                                           const uint16_t *checked_mem_src,
                                                           rsize_t checked_mem_smax);
CHECKED_MEM_API CHECKED_MEM_ACCESS_COPY errno_t memcpy32_s(uint32_t *checked_mem_dest,
                                                           rsize_t checked_mem_dmax,
                                                           const uint32_t *checked_mem_src,
                                                           rsize_t checked_mem_smax);

/* Checked moves: the rules of the copies without the overlap rule. Overlapping ranges, in either
 * direction, are moved as if through a temporary buffer. */
CHECKED_MEM_API CHECKED_MEM_ACCESS_COPY errno_t memmove_s(void *checked_mem_dest,
                                                          rsize_t checked_mem_dmax,
                                                          const void *checked_mem_src,
                                                          rsize_t checked_mem_smax);
CHECKED_MEM_API CHECKED_MEM_ACCESS_COPY errno_t memmove16_s(uint16_t *checked_mem_dest,
                                                            rsize_t checked_mem_dmax,
                                                            const uint16_t *checked_mem_src,
                                                            rsize_t checked_mem_smax);
CHECKED_MEM_API CHECKED_MEM_ACCESS_COPY errno_t memmove32_s(uint32_t *checked_mem_dest,
                                                            rsize_t checked_mem_dmax,
                                                            const uint32_t *checked_mem_src,
                                                            rsize_t checked_mem_smax);

/* The checked copy and move of wide characters; dmax and smax count wchar_t elements. Each has
 * exactly the rules, statuses, limit and clearing of the element copy (move) of wchar_t's width,
 * memcpy32_s (memmove32_s) where wchar_t has 4 bytes, memcpy16_s (memmove16_s) where it has 2,
 * and messages with its own name ("wmemcpy_s: dest is NULL"). */
CHECKED_MEM_API CHECKED_MEM_ACCESS_COPY errno_t wmemcpy_s(wchar_t *checked_mem_dest,
                                                          rsize_t checked_mem_dmax,
                                                          const wchar_t *checked_mem_src,
                                                          rsize_t checked_mem_smax);
CHECKED_MEM_API CHECKED_MEM_ACCESS_COPY errno_t wmemmove_s(wchar_t *checked_mem_dest,
                                                           rsize_t checked_mem_dmax,
                                                           const wchar_t *checked_mem_src,
                                                           rsize_t checked_mem_smax);

/* Checked fills: set n of the dmax elements of dest to value (memset_s stores value as unsigned
 * char). A null dest or a dmax above the limit is refused untouched; n above dmax sets all dmax
 * elements to value, then reports. n of 0 is a valid call that writes nothing. The stores are
 * never removed by the compiler, even when dest is dead afterwards, so they wipe secrets. */
CHECKED_MEM_API CHECKED_MEM_ACCESS_FILL errno_t memset_s(void *checked_mem_dest,
                                                         rsize_t checked_mem_dmax,
                                                         int checked_mem_value,
                                                         rsize_t checked_mem_n);
CHECKED_MEM_API CHECKED_MEM_ACCESS_FILL errno_t memset16_s(uint16_t *checked_mem_dest,
                                                           rsize_t checked_mem_dmax,
                                                           uint16_t checked_mem_value,
                                                           rsize_t checked_mem_n);
CHECKED_MEM_API CHECKED_MEM_ACCESS_FILL errno_t memset32_s(uint32_t *checked_mem_dest,
                                                           rsize_t checked_mem_dmax,
                                                           uint32_t checked_mem_value,
                                                           rsize_t checked_mem_n);

/* Checked wipes: set all dmax elements of dest to zero. A null dest, a dmax of 0 or a dmax above
 * the limit is refused and nothing is written. Like the fills' stores, the wipe is never
 * removed by the compiler. */
CHECKED_MEM_API CHECKED_MEM_ACCESS_FILL errno_t memzero_s(void *checked_mem_dest,
                                                          rsize_t checked_mem_dmax);
CHECKED_MEM_API CHECKED_MEM_ACCESS_FILL errno_t memzero16_s(uint16_t *checked_mem_dest,
                                                            rsize_t checked_mem_dmax);
CHECKED_MEM_API CHECKED_MEM_ACCESS_FILL errno_t memzero32_s(uint32_t *checked_mem_dest,
                                                            rsize_t checked_mem_dmax);

/* Checked constant-time compares: the first smax elements of dest and src, as unsigned values.
 * *diff becomes -1, 0 or 1 as the first differing element of dest is smaller, no element
 * differs, or it is larger. dmax is dest's capacity. The time taken depends on smax alone:
 * every element is read, and no branch or address depends on their values, so comparing a
 * secret (a MAC, a password hash) leaks nothing of it. On a broken rule *diff (if diff is not
 * null) is -1, never "equal". */
CHECKED_MEM_API CHECKED_MEM_ACCESS_COMPARE errno_t memcmp_s(const void *checked_mem_dest,
                                                            rsize_t checked_mem_dmax,
                                                            const void *checked_mem_src,
                                                            rsize_t checked_mem_smax,
                                                            int *checked_mem_diff);
CHECKED_MEM_API CHECKED_MEM_ACCESS_COMPARE errno_t memcmp16_s(const uint16_t *checked_mem_dest,
                                                              rsize_t checked_mem_dmax,
                                                              const uint16_t *checked_mem_src,
                                                              rsize_t checked_mem_smax,
                                                              int *checked_mem_diff);
CHECKED_MEM_API CHECKED_MEM_ACCESS_COMPARE errno_t memcmp32_s(const uint32_t *checked_mem_dest,
                                                              rsize_t checked_mem_dmax,
                                                              const uint32_t *checked_mem_src,
                                                              rsize_t checked_mem_smax,
                                                              int *checked_mem_diff);

/* Constraint handler registry: a process-wide slot and one slot per thread, all empty at start.
 * A broken rule calls the handler in the calling thread's slot; when that is empty, the one in
 * the process-wide slot; when that is empty too, ignore_handler_s. No locks, no allocation: every
 * function here is safe on any thread. */
/* Installs handler in the process-wide slot (ignore_handler_s when handler is null) and returns
 * what the slot held before: null if nothing was ever installed. */
CHECKED_MEM_API constraint_handler_t
set_mem_constraint_handler_s(constraint_handler_t checked_mem_handler);
/* The standard's name for set_mem_constraint_handler_s: the same slot, the same return. */
CHECKED_MEM_API constraint_handler_t
set_constraint_handler_s(constraint_handler_t checked_mem_handler);
/* Stores handler in the calling thread's own slot and returns what that slot held before (null
 * when it held nothing). A null handler empties the slot, so that the process-wide handler
 * applies again. Other threads' slots are untouched; a thread's slot starts empty and ends with
 * the thread. */
CHECKED_MEM_API constraint_handler_t
set_thread_mem_constraint_handler_s(constraint_handler_t checked_mem_handler);
/* Calls the handler a broken rule on this thread would call, in the order above, with its
 * arguments unchanged. */
CHECKED_MEM_API void invoke_safe_mem_constraint_handler(const char *checked_mem_msg,
                                                        void *checked_mem_ptr,
                                                        errno_t checked_mem_error);
/* The handler that does nothing. */
CHECKED_MEM_API void ignore_handler_s(const char *checked_mem_msg, void *checked_mem_ptr,
                                      errno_t checked_mem_error);
/* The handler that stops the program: writes one line with msg and the status to standard error
 * (one write(2), no allocation, safe on any thread), then calls abort(). It never returns. */
CHECKED_MEM_API CHECKED_MEM_NORETURN void abort_handler_s(const char *checked_mem_msg,
                                                          void *checked_mem_ptr,
                                                          errno_t checked_mem_error);

/* Unchecked primitives. They trust their arguments: no null or length checks, no status.
 * Lengths count elements of the primitive's width (bytes for the unsuffixed ones). */
/* Writes value into the len bytes from dest. */
CHECKED_MEM_API void mem_prim_set(void *checked_mem_dest, uint32_t checked_mem_len,
                                  uint8_t checked_mem_value);
/* Copies len bytes from src to dest; equal to a copy through a temporary buffer, also when
 * the ranges overlap. */
CHECKED_MEM_API void mem_prim_move(void *checked_mem_dest, const void *checked_mem_src,
                                   uint32_t checked_mem_len);
/* Write value into len elements from dest. No alignment beyond the element's is needed. */
CHECKED_MEM_API void mem_prim_set16(uint16_t *checked_mem_dest, uint32_t checked_mem_len,
                                    uint16_t checked_mem_value);
CHECKED_MEM_API void mem_prim_set32(uint32_t *checked_mem_dest, uint32_t checked_mem_len,
                                    uint32_t checked_mem_value);
/* Copy len elements from src to dest; equal to a copy through a temporary buffer, also when
 * the ranges overlap. */
CHECKED_MEM_API void mem_prim_move8(uint8_t *checked_mem_dest, const uint8_t *checked_mem_src,
                                    uint32_t checked_mem_len);
CHECKED_MEM_API void mem_prim_move16(uint16_t *checked_mem_dest, const uint16_t *checked_mem_src,
                                     uint32_t checked_mem_len);
CHECKED_MEM_API void mem_prim_move32(uint32_t *checked_mem_dest, const uint32_t *checked_mem_src,
                                     uint32_t checked_mem_len);

#ifdef __cplusplus
} /* extern "C" */
#endif

/* Fortified mode. A program that defines CHECKED_MEM_FORTIFY (to 1 or 2) before it includes this
 * header, and is compiled with optimisation, calls every checked function through an inline wrapper
 * that first compares dmax with the size of dest's object as the compiler sees it: at level 1 the
 * whole object (for a struct member, the rest of the struct from the member on), at level 2 the
 * smallest subobject dest points into (the member itself, or an array inside a struct):
 * - size unknown, or dmax within it: the plain call (where the size is unknown the comparison is
 *   folded away, so the call costs nothing extra);
 * - dmax larger than the object: a broken rule, before all others. The object itself (never dmax)
 *   is cleared, for a fill set to the value, in whole elements (a compare writes neither range, and
 *   sets *diff, where diff is set, to -1); then the handler gets "<function>: dmax exceeds object
 *   size" with a null pointer and MEM_EBOUNDS, and that status is returned;
 * - dmax a constant, the object's size static (the same whatever the run-time values, so not behind
 *   a run-time index or pointer: `&buf[k + i]` is checked at run time, as above) and dmax too
 *   large: the build fails with an error naming the function.
 *
 * Sanitizer annotations. In a translation unit built with AddressSanitizer or MemorySanitizer,
 * every call of a checked function or a primitive goes through an inline wrapper that tells the
 * sanitizer what the library is about to access, as the sanitizer's runtime does for memcpy,
 * memmove and memset, so that the library's accesses are seen also where the library itself was
 * built without the sanitizer. Under AddressSanitizer, an access the call would make to memory the
 * program may not touch (a checked copy reads smax elements of src and writes them to dest on
 * success, writes all dmax elements of dest on the broken rules that clear it, touches nothing on
 * the others; a wipe writes dmax elements where its rules hold; a compare reads smax elements of
 * both ranges where its rules hold, and writes *diff) is reported before the call, as an access of
 * that size from "checked_mem_asan_<function>". Under MemorySanitizer, a copy or move gives dest
 * the initialisation state of src, what a fill, a wipe or a refusal writes is initialised, and what
 * a compare reads must be initialised. CHECKED_MEM_NO_SANITIZER_ANNOTATIONS, defined before this
 * header, turns the annotations off; without a sanitizer there are none.
 *
 * Constant sizes. In every optimised build (GCC or clang), a checked copy, move, fill or wipe whose
 * dmax and smax (a fill's n) are compile-time constants within the length rules, and that touches
 * at most CHECKED_MEM_INLINE_MAX (128) bytes, costs what the compiler's own memcpy, memmove or
 * memset of that size costs: the length rules are decided at compile time, null pointers and (for a
 * copy) overlap are tested inline, and any call that might break a rule goes to the library, so
 * every status, message, handler call and clearing is the library's. A fill's or a wipe's stores
 * are never removed, inline or not. A compare always calls the library, whose kernel alone keeps
 * its time independent of the contents. CHECKED_MEM_NO_INLINE, defined before this header, turns
 * this off; under the sanitizer annotations every call goes to the library.
 *
 * Without optimisation the fortified mode checks nothing; the header then draws one warning,
 * which CHECKED_MEM_FORTIFY_NO_OPTIMIZATION_WARNING, defined before it, silences.
 *
 * With GCC and clang every call of a checked function goes through its wrapper, also without
 * optimisation, so that a wrong capacity or a literal null pointer draws one warning at the
 * caller's line (GCC's from the access attributes, clang's from the wrappers' diagnose_if). With
 * GCC a wrapper is an inline definition of the function's own name that is never emitted; with
 * clang it is reached through a function-like macro of the name. Either way the library's
 * exported functions are unchanged and `&memcpy_s` names the exported function; with clang so
 * does `(memcpy_s)(...)`. The wrappers are outside the block of C declarations, so that the
 * sanitizers' headers are included as a C++ program expects. */
#if !defined(CHECKED_MEM_NO_SANITIZER_ANNOTATIONS)
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CHECKED_MEM_ANNOTATE_ASAN 1
#elif __has_feature(memory_sanitizer)
#define CHECKED_MEM_ANNOTATE_MSAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) && !defined(CHECKED_MEM_ANNOTATE_ASAN)
#define CHECKED_MEM_ANNOTATE_ASAN 1
#endif
#endif
#if (defined(CHECKED_MEM_FORTIFY) && CHECKED_MEM_FORTIFY > 0) ||                               \
    defined(CHECKED_MEM_ANNOTATE_ASAN) || defined(CHECKED_MEM_ANNOTATE_MSAN) ||                 \
    (defined(__GNUC__) && !defined(CHECKED_MEM_NO_INLINE))
#define CHECKED_MEM_REACHED_THROUGH_CHECKED_MEM_H
#include <checked_mem/fortify.h>
#undef CHECKED_MEM_REACHED_THROUGH_CHECKED_MEM_H
#endif

/* The native call of the checked copy or move fn: its inline wrapper where the inline layer
 * reaches it through a macro of fn's name (clang), else fn itself, which is the exported function
 * or, with GCC, its inline definition. The C++ interface and the compatibility headers call
 * through it, so that a function-like macro of fn's name defined after this header (the
 * compatibility headers' own) does not reach their calls. */
#if defined(memcpy_s)
#define CHECKED_MEM_NATIVE(fn) checked_mem_inline_##fn
#else
#define CHECKED_MEM_NATIVE(fn) (fn)
#endif

#endif /* CHECKED_MEM_CHECKED_MEM_H */

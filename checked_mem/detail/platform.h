// What the build of the library may use on this platform, decided once from the compiler's own
// macros. Internal: not installed.
//
// CHECKED_MEM_SANITIZED: built with a sanitizer that watches memory accesses (address,
// hwaddress, memory, thread). Such a build uses no inline assembly, so that every byte the
// library reads or writes is seen by the sanitizer (CHECKED_MEM_HAVE_REP_STRINGS is off).
//
// CHECKED_MEM_USE_DISPATCH: each kernel is compiled once per x86-64 level and the loader picks
// one per process through an ifunc. It needs x86-64, GNU C and glibc's ifunc support, and a
// build whose resolvers may run before any sanitizer runtime is set up: the memory and thread
// sanitizers instrument every function, resolvers included, and their runtimes are not ready
// when the loader calls them. CHECKED_MEM_NO_DISPATCH (the build option CHECKED_MEM_DISPATCH=OFF)
// turns it off. Without dispatch the kernels are those of the level the compiler targets.
#ifndef CHECKED_MEM_DETAIL_PLATFORM_H
#define CHECKED_MEM_DETAIL_PLATFORM_H

#include <stdint.h> // defines __GLIBC__ where the C library is glibc

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(hwaddress_sanitizer)
#define CHECKED_MEM_ASAN_LIKE 1
#endif
#if __has_feature(memory_sanitizer) || __has_feature(thread_sanitizer) ||                       \
    __has_feature(dataflow_sanitizer)
#define CHECKED_MEM_RESOLVERS_UNSAFE 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_HWADDRESS__)
#define CHECKED_MEM_ASAN_LIKE 1
#endif
#if defined(__SANITIZE_THREAD__)
#define CHECKED_MEM_RESOLVERS_UNSAFE 1
#endif

#if defined(CHECKED_MEM_ASAN_LIKE) || defined(CHECKED_MEM_RESOLVERS_UNSAFE)
#define CHECKED_MEM_SANITIZED 1
#endif

#if defined(__x86_64__) && defined(__GNUC__) && defined(__GLIBC__) &&                          \
    !defined(CHECKED_MEM_NO_DISPATCH) && !defined(CHECKED_MEM_RESOLVERS_UNSAFE)
#define CHECKED_MEM_USE_DISPATCH 1
#endif

// Whether the kernels may use the string instructions (rep movsb, rep stosq), the only inline
// assembly that touches memory: on x86-64, and never in a sanitized build, whose sanitizer
// cannot see the bytes they move.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(CHECKED_MEM_SANITIZED)
#define CHECKED_MEM_HAVE_REP_STRINGS 1
#endif

// What the kernels' helpers are: always inlined into the entry of their level, whose target
// attribute then applies to them.
#define CHECKED_MEM_INLINE inline __attribute__((__always_inline__))

#endif // CHECKED_MEM_DETAIL_PLATFORM_H

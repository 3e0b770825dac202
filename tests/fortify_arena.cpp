// The fortified-mode test's allocator, in a translation unit of its own so that the compiler
// sees only its declaration: it trusts the alloc_size attribute for the object's size, and
// knows nothing of the larger arena behind it. Under link-time optimisation the compiler sees
// this definition too: were it inlined, or its result traced back to the arena, the object would
// be the whole arena, not the size asked for. So it is never inlined nor analysed across calls
// (GCC's noipa; clang has no such attribute, and an asm hides from it which object the result
// points into).
#include "fortify_arena.h"

#include <string.h>

alignas(16) uint8_t fortify_arena[kFortifyArena];

#if defined(__has_attribute)
#if __has_attribute(__noipa__)
#define FORTIFY_ARENA_OPAQUE __attribute__((__noipa__))
#endif
#endif
#ifndef FORTIFY_ARENA_OPAQUE
#define FORTIFY_ARENA_OPAQUE __attribute__((__noinline__))
#endif

FORTIFY_ARENA_OPAQUE void *fortify_arena_alloc(size_t)
{
    memset(fortify_arena, kFortifyUntouched, sizeof fortify_arena);
    void *object = fortify_arena;
    __asm__("" : "+r"(object));
    return object;
}

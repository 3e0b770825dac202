// The fortified-mode test's allocator, in a translation unit of its own (compiled without LTO)
// so that the compiler sees only its declaration: it trusts the alloc_size attribute for the
// object's size, and knows nothing of the larger arena behind it.

#include "fortify_arena.h"

#include <string.h>

alignas(16) uint8_t fortify_arena[kFortifyArena];

void *fortify_arena_alloc(size_t)
{
    memset(fortify_arena, kFortifyUntouched, sizeof fortify_arena);
    return fortify_arena;
}

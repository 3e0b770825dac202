// An allocator for the fortified-mode test: each call hands out the start of one arena, reset
// to kFortifyUntouched, as an object of the requested size (alloc_size), so that the bytes
// right after the object can be checked.
#ifndef CHECKED_MEM_TESTS_FORTIFY_ARENA_H
#define CHECKED_MEM_TESTS_FORTIFY_ARENA_H

#include <stddef.h>
#include <stdint.h>

constexpr size_t kFortifyArena = 1024;
constexpr uint8_t kFortifyUntouched = 0xEE;
extern uint8_t fortify_arena[kFortifyArena];

__attribute__((malloc, alloc_size(1))) void *fortify_arena_alloc(size_t bytes);

#endif // CHECKED_MEM_TESTS_FORTIFY_ARENA_H

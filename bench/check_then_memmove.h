// What a user writes instead of a checked copy: check the arguments, then call memmove. It lives
// in a translation unit of its own, as such a helper in a user's project would, so that the
// benchmark calls it the way it calls the library.
#ifndef CHECKED_MEM_BENCH_CHECK_THEN_MEMMOVE_H
#define CHECKED_MEM_BENCH_CHECK_THEN_MEMMOVE_H

#include <checked_mem/checked_mem.h>

errno_t check_then_memmove(void *dest, rsize_t dmax, const void *src, rsize_t smax);
errno_t check_then_memmove16(uint16_t *dest, rsize_t dmax, const uint16_t *src, rsize_t smax);
errno_t check_then_memmove32(uint32_t *dest, rsize_t dmax, const uint32_t *src, rsize_t smax);

#endif // CHECKED_MEM_BENCH_CHECK_THEN_MEMMOVE_H

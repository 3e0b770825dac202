/* Checked calls with constant sizes, each the whole of a function: on their success path (the
 * straight line from the function's entry to its first return) there must be no call and no
 * reference to any other symbol. */
#include <checked_mem/checked_mem.h>
struct S16 { unsigned char b[16]; };
struct S64 { unsigned char b[64]; };
errno_t copy16(struct S16 *a, const struct S16 *b) { return memcpy_s(a, sizeof *a, b, sizeof *b); }
errno_t move64(struct S64 *a, const struct S64 *b) { return memmove_s(a, sizeof *a, b, sizeof *b); }
errno_t wipe64(struct S64 *a) { return memset_s(a, sizeof *a, 0, sizeof *a); }
errno_t copy32x4(uint32_t *a, const uint32_t *b) { return memcpy32_s(a, 4, b, 4); }

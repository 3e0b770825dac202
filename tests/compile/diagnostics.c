/* Calls that the compilers can tell at their line are wrong: a dmax beyond a destination of known
 * size, an smax beyond a source of known size, a literal null pointer. Each wrong call is marked
 * with a comment naming what it breaks; diagnostics.cmake compiles this file and asks for exactly
 * one warning per marked line, placed at that line, and none elsewhere. The correct calls beside
 * them must draw nothing. Valid C11 and C++20. */
#include <checked_mem/checked_mem.h>

#include <stdint.h>

#ifdef __cplusplus
#define NULL_POINTER nullptr
#else
#define NULL_POINTER ((void *)0)
#endif

void consume(const void *p);

void copies(const char *text, const uint16_t *halves, const uint32_t *words, const wchar_t *wide)
{
    char bytes[4] = {0};
    uint16_t h[4] = {0};
    uint32_t w[4] = {0};
    wchar_t c[4] = {0};
    const char few[4] = {1, 2, 3, 4};
    const uint16_t few_halves[4] = {1, 2, 3, 4};
    errno_t r[16];
    r[0] = memcpy_s(bytes, 8, text, 4); /* WRONG: dmax */
    r[1] = memcpy16_s(h, 8, halves, 4); /* WRONG: dmax */
    r[2] = memmove32_s(w, 5, words, 4); /* WRONG: dmax */
    r[3] = wmemcpy_s(c, 8, wide, 4); /* WRONG: dmax */
    r[4] = memcpy_s(bytes, 4, few, 8); /* WRONG: smax */
    r[5] = memmove16_s(h, 4, few_halves, 5); /* WRONG: smax */
    r[6] = memcpy_s(NULL_POINTER, 4, text, 4); /* WRONG: null dest */
    r[7] = memmove_s(bytes, 4, NULL_POINTER, 4); /* WRONG: null src */
    r[8] = memcpy_s(bytes, 4, few, 4);
    r[9] = memmove16_s(h, 4, few_halves, 4);
    consume(bytes);
    consume(h);
    consume(w);
    consume(c);
    consume(r);
}

void fills(void)
{
    char bytes[4] = {0};
    uint32_t w[4] = {0};
    errno_t r[8];
    r[0] = memset_s(bytes, 8, 0, 4); /* WRONG: dmax */
    r[1] = memset32_s(w, 5, 0, 4); /* WRONG: dmax */
    r[2] = memzero16_s(NULL_POINTER, 4); /* WRONG: null dest */
    r[3] = memzero_s(bytes, 5); /* WRONG: dmax */
    r[4] = memset_s(bytes, 4, 0, 4);
    r[5] = memzero_s(bytes, 4);
    consume(bytes);
    consume(w);
    consume(r);
}

void compares(const char *text)
{
    const char key[4] = {1, 2, 3, 4};
    int diff[4];
    errno_t r[4];
    r[0] = memcmp_s(key, 8, text, 4, &diff[0]); /* WRONG: dmax */
    r[1] = memcmp_s(text, 8, key, 8, &diff[1]); /* WRONG: smax */
    r[2] = memcmp_s(key, 4, text, 4, &diff[2]);
    consume(diff);
    consume(r);
}

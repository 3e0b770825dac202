/* In fortified mode, a constant dmax beyond a destination of constant size does not compile; the
 * error names the function. With the right dmax the same call compiles cleanly. Valid C11 and
 * C++20; the function is chosen with -DCASE_<name>. With -DMEMBER (and level 2) each
 * destination is the first of two members of a struct, which level 2 measures alone. */
#ifndef CHECKED_MEM_FORTIFY
#define CHECKED_MEM_FORTIFY 1
#endif
#include <checked_mem/checked_mem.h>

#include <stddef.h>
#include <stdint.h>

#ifdef WRONG
#define DMAX 9
#else
#define DMAX 8
#endif

extern const char text[16];
extern const uint16_t halves[16];
extern const uint32_t words[16];
extern const wchar_t wide[16];
void consume(const void *p);

void test_case(void)
{
    errno_t r = MEM_OK;
    int sign = 0;
#ifdef MEMBER
    struct {
        char m[8], after[8];
    } sb = {{0}, {0}};
    struct {
        uint16_t m[8], after[8];
    } sh = {{0}, {0}};
    struct {
        uint32_t m[8], after[8];
    } sw = {{0}, {0}};
    struct {
        wchar_t m[8], after[8];
    } sc = {{0}, {0}};
#define bytes sb.m
#define h sh.m
#define w sw.m
#define c sc.m
#else
    char bytes[8] = {0};
    uint16_t h[8] = {0};
    uint32_t w[8] = {0};
    wchar_t c[8] = {0};
#endif
#if defined(CASE_memcpy_s)
    r = memcpy_s(bytes, DMAX, text, 4);
#elif defined(CASE_memcpy16_s)
    r = memcpy16_s(h, DMAX, halves, 4);
#elif defined(CASE_memcpy32_s)
    r = memcpy32_s(w, DMAX, words, 4);
#elif defined(CASE_memmove_s)
    r = memmove_s(bytes, DMAX, text, 4);
#elif defined(CASE_memmove16_s)
    r = memmove16_s(h, DMAX, halves, 4);
#elif defined(CASE_memmove32_s)
    r = memmove32_s(w, DMAX, words, 4);
#elif defined(CASE_wmemcpy_s)
    r = wmemcpy_s(c, DMAX, wide, 4);
#elif defined(CASE_wmemmove_s)
    r = wmemmove_s(c, DMAX, wide, 4);
#elif defined(CASE_memset_s)
    r = memset_s(bytes, DMAX, 0, 8);
#elif defined(CASE_memset16_s)
    r = memset16_s(h, DMAX, 0, 8);
#elif defined(CASE_memset32_s)
    r = memset32_s(w, DMAX, 0, 8);
#elif defined(CASE_memzero_s)
    r = memzero_s(bytes, DMAX);
#elif defined(CASE_memzero16_s)
    r = memzero16_s(h, DMAX);
#elif defined(CASE_memzero32_s)
    r = memzero32_s(w, DMAX);
#elif defined(CASE_memcmp_s)
    r = memcmp_s(bytes, DMAX, text, 4, &sign);
#elif defined(CASE_memcmp16_s)
    r = memcmp16_s(h, DMAX, halves, 4, &sign);
#elif defined(CASE_memcmp32_s)
    r = memcmp32_s(w, DMAX, words, 4, &sign);
#else
#error "no case selected"
#endif
    consume(bytes);
    consume(h);
    consume(w);
    consume(c);
    consume(&r);
    consume(&sign);
}

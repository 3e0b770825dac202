/* In fortified mode a destination whose object size depends on a run-time index is checked at
 * run time, never at compile time: every call below, with a constant dmax into &buf[k + i] or
 * &msg.buffer[16 + i] and i known only at run time, compiles cleanly at every fortify level and
 * optimisation level. With -DWRONG the index is the constant that makes dmax overrun, and the
 * build fails (fortified and optimised). Valid C11 and C++20. */
#include <checked_mem/checked_mem.h>

#include <stddef.h>
#include <stdint.h>

#ifdef WRONG
#define INDEX 5
#else
#define INDEX i
#endif

struct message {
    int kind;
    char buffer[32];
};
extern struct message msg;
extern const char text[16];
extern const uint16_t halves[16];
extern const uint32_t words[16];
extern const wchar_t wide[16];
void consume(const void *p);
errno_t test_case(int i, int n);

errno_t test_case(int i, int n)
{
    char bytes[16] = {0};
    uint16_t h[16] = {0};
    uint32_t w[16] = {0};
    wchar_t c[16] = {0};
    int sign = 0;
    errno_t r = memcpy_s(&bytes[12 + INDEX], 4, text, 4);
#ifndef WRONG
    for (int k = 0; k < n; ++k)
        r |= memcpy_s(&msg.buffer[16 + k], 1, "\0", 1);
    r |= memcpy16_s(&h[12 + i], 4, halves, 4);
    r |= memcpy32_s(&w[12 + i], 4, words, 4);
    r |= memmove_s(&bytes[12 + i], 4, text, 4);
    r |= memmove16_s(&h[12 + i], 4, halves, 4);
    r |= memmove32_s(&w[12 + i], 4, words, 4);
    r |= wmemcpy_s(&c[12 + i], 4, wide, 4);
    r |= wmemmove_s(&c[12 + i], 4, wide, 4);
    r |= memset_s(&bytes[12 + i], 4, 0, 4);
    r |= memset16_s(&h[12 + i], 4, 0, 4);
    r |= memset32_s(&w[12 + i], 4, 0, 4);
    r |= memzero_s(&bytes[12 + i], 4);
    r |= memzero16_s(&h[12 + i], 4);
    r |= memzero32_s(&w[12 + i], 4);
    r |= memcmp_s(&bytes[12 + i], 4, text, 4, &sign);
    r |= memcmp16_s(&h[12 + i], 4, halves, 4, &sign);
    r |= memcmp32_s(&w[12 + i], 4, words, 4, &sign);
#endif
    consume(bytes);
    consume(h);
    consume(w);
    consume(c);
    return r | sign;
}

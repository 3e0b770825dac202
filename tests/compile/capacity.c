/* One call of a checked function per case, with a wrong capacity when WRONG is defined and the
 * right one otherwise. Valid C11 and C++20; the case is chosen with -DCASE_<name>. */
#include <checked_mem/checked_mem.h>

#include <stddef.h>
#include <stdint.h>

#ifdef WRONG
/* Both values are written at the call, so the two builds differ in this one argument and the value
   not picked is gone before compilation. */
#define CAPACITY(wrong, right) (wrong)
#else
#define CAPACITY(wrong, right) (right)
#endif

/* Sixteen elements each, so the source capacity of 4 in the destination cases is within bounds and
   dmax alone is wrong. */
extern const char text[16];
extern const uint16_t halves[16];
extern const uint32_t words[16];
extern const wchar_t wide[16];
/* Has no body here, so the compiler has to assume that it reads what it is given. */
void consume(const void *p);

void test_case(void)
{
    errno_t r = MEM_OK;
    /* Each destination holds 8 elements, which makes 8 the right dmax for every width. */
    char bytes[8] = {0};
    uint16_t h[8] = {0};
    uint32_t w[8] = {0};
    wchar_t c[8] = {0};
    const char few_bytes[4] = {1, 2, 3, 4};
    const uint16_t few_halves[4] = {1, 2, 3, 4};
    const uint32_t few_words[4] = {1, 2, 3, 4};
    const wchar_t few_wide[4] = {1, 2, 3, 4};
    (void)few_bytes;
    (void)few_halves;
    (void)few_words;
    (void)few_wide;
    /* dmax larger than the destination array */
#if defined(CASE_memcpy_s_dest)
    r = memcpy_s(bytes, CAPACITY(16, sizeof bytes), text, 4);
#elif defined(CASE_memcpy16_s_dest)
    r = memcpy16_s(h, CAPACITY(sizeof h, 8), halves, 4); /* a byte count for an element count */
#elif defined(CASE_memcpy32_s_dest)
    r = memcpy32_s(w, CAPACITY(sizeof w, 8), words, 4);
#elif defined(CASE_memmove_s_dest)
    /* 9 is the smallest capacity that is too large for 8 elements. */
    r = memmove_s(bytes, CAPACITY(9, 8), text, 4);
#elif defined(CASE_memmove16_s_dest)
    r = memmove16_s(h, CAPACITY(9, 8), halves, 4);
#elif defined(CASE_memmove32_s_dest)
    r = memmove32_s(w, CAPACITY(9, 8), words, 4);
#elif defined(CASE_wmemcpy_s_dest)
    /* With a wchar_t of 2 or 4 bytes, sizeof c is 16 or 32, above 8 either way. */
    r = wmemcpy_s(c, CAPACITY(sizeof c, 8), wide, 4);
#elif defined(CASE_wmemmove_s_dest)
    r = wmemmove_s(c, CAPACITY(9, 8), wide, 4);
#elif defined(CASE_memset_s_dest)
    /* The count stays at 8, so the fill itself fits the array. */
    r = memset_s(bytes, CAPACITY(16, 8), 0, 8);
#elif defined(CASE_memset16_s_dest)
    r = memset16_s(h, CAPACITY(16, 8), 0, 8);
#elif defined(CASE_memset32_s_dest)
    r = memset32_s(w, CAPACITY(16, 8), 0, 8);
    /* smax larger than the source array */
#elif defined(CASE_memcpy_s_src)
    r = memcpy_s(bytes, 8, few_bytes, CAPACITY(8, sizeof few_bytes));
#elif defined(CASE_memcpy16_s_src)
    /* sizeof few_halves is 8, twice the 4 elements there are, yet no more than dmax. */
    r = memcpy16_s(h, 8, few_halves, CAPACITY(sizeof few_halves, 4));
#elif defined(CASE_memcpy32_s_src)
    r = memcpy32_s(w, 8, few_words, CAPACITY(5, 4));
#elif defined(CASE_memmove_s_src)
    r = memmove_s(bytes, 8, few_bytes, CAPACITY(5, 4));
#elif defined(CASE_memmove16_s_src)
    r = memmove16_s(h, 8, few_halves, CAPACITY(5, 4));
#elif defined(CASE_memmove32_s_src)
    r = memmove32_s(w, 8, few_words, CAPACITY(5, 4));
#elif defined(CASE_wmemcpy_s_src)
    r = wmemcpy_s(c, 8, few_wide, CAPACITY(sizeof few_wide, 4));
#elif defined(CASE_wmemmove_s_src)
    r = wmemmove_s(c, 8, few_wide, CAPACITY(5, 4));
#else
#error "no case selected"
#endif
    /* Every array is passed in every case, so those the chosen call leaves alone still count as
       used. */
    consume(bytes);
    consume(h);
    consume(w);
    consume(c);
    consume(&r);
}

/* Every checked function called on a destination whose size the compiler cannot know. Compiled
 * with and without CHECKED_MEM_FORTIFY, the machine code must be the same: fortifying such a
 * call costs nothing. */
#include <checked_mem/checked_mem.h>

errno_t copy8(void *d, rsize_t dmax, const void *s, rsize_t smax)
{
    return memcpy_s(d, dmax, s, smax);
}
errno_t copy16(uint16_t *d, rsize_t dmax, const uint16_t *s, rsize_t smax)
{
    return memcpy16_s(d, dmax, s, smax);
}
errno_t copy32(uint32_t *d, rsize_t dmax, const uint32_t *s, rsize_t smax)
{
    return memcpy32_s(d, dmax, s, smax);
}
errno_t move8(void *d, rsize_t dmax, const void *s, rsize_t smax)
{
    return memmove_s(d, dmax, s, smax);
}
errno_t move16(uint16_t *d, rsize_t dmax, const uint16_t *s, rsize_t smax)
{
    return memmove16_s(d, dmax, s, smax);
}
errno_t move32(uint32_t *d, rsize_t dmax, const uint32_t *s, rsize_t smax)
{
    return memmove32_s(d, dmax, s, smax);
}
errno_t wcopy(wchar_t *d, rsize_t dmax, const wchar_t *s, rsize_t smax)
{
    return wmemcpy_s(d, dmax, s, smax);
}
errno_t wmove(wchar_t *d, rsize_t dmax, const wchar_t *s, rsize_t smax)
{
    return wmemmove_s(d, dmax, s, smax);
}
errno_t fill8(void *d, rsize_t dmax, int v, rsize_t n)
{
    return memset_s(d, dmax, v, n);
}
errno_t fill16(uint16_t *d, rsize_t dmax, uint16_t v, rsize_t n)
{
    return memset16_s(d, dmax, v, n);
}
errno_t fill32(uint32_t *d, rsize_t dmax, uint32_t v, rsize_t n)
{
    return memset32_s(d, dmax, v, n);
}

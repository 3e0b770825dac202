/* Every checked function called on a destination whose size the compiler cannot know, and every
 * primitive. Compiled plain, fortified at either level and with the sanitizer annotations turned
 * off, the machine code must be the same: the inline layer costs nothing where the object's size
 * is unknown and where no sanitizer is on. */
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
void set8(void *d, uint32_t len, uint8_t v)
{
    mem_prim_set(d, len, v);
}
void set16(uint16_t *d, uint32_t len, uint16_t v)
{
    mem_prim_set16(d, len, v);
}
void set32(uint32_t *d, uint32_t len, uint32_t v)
{
    mem_prim_set32(d, len, v);
}
void prim_move(void *d, const void *s, uint32_t len)
{
    mem_prim_move(d, s, len);
}
void prim_move8(uint8_t *d, const uint8_t *s, uint32_t len)
{
    mem_prim_move8(d, s, len);
}
void prim_move16(uint16_t *d, const uint16_t *s, uint32_t len)
{
    mem_prim_move16(d, s, len);
}
void prim_move32(uint32_t *d, const uint32_t *s, uint32_t len)
{
    mem_prim_move32(d, s, len);
}

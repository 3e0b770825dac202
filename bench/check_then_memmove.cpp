// The benchmark's comparator for the checked copies: null, zero, limit and size checks, then
// memmove. No handler and no clearing, just a status.

#include "check_then_memmove.h"

#include <string.h>

errno_t check_then_memmove(void *dest, rsize_t dmax, const void *src, rsize_t smax)
{
    if (dest == nullptr || src == nullptr)
        return MEM_ENULLPTR;
    if (dmax == 0 || smax == 0)
        return MEM_EZEROLEN;
    if (dmax > MAX_MEM_BYTES || smax > dmax)
        return MEM_EBOUNDS;
    memmove(dest, src, smax);
    return MEM_OK;
}

errno_t check_then_memmove16(uint16_t *dest, rsize_t dmax, const uint16_t *src, rsize_t smax)
{
    if (dest == nullptr || src == nullptr)
        return MEM_ENULLPTR;
    if (dmax == 0 || smax == 0)
        return MEM_EZEROLEN;
    if (dmax > MAX_MEM_ELEMS16 || smax > dmax)
        return MEM_EBOUNDS;
    memmove(dest, src, smax * sizeof(uint16_t));
    return MEM_OK;
}

errno_t check_then_memmove32(uint32_t *dest, rsize_t dmax, const uint32_t *src, rsize_t smax)
{
    if (dest == nullptr || src == nullptr)
        return MEM_ENULLPTR;
    if (dmax == 0 || smax == 0)
        return MEM_EZEROLEN;
    if (dmax > MAX_MEM_ELEMS32 || smax > dmax)
        return MEM_EBOUNDS;
    memmove(dest, src, smax * sizeof(uint32_t));
    return MEM_OK;
}

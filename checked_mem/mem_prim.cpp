// The seven exported primitives: each a direct call of its kernel, which checks nothing.

#include "detail/kernels.h"

#include <checked_mem/checked_mem.h>

#include <stdint.h>

namespace cm = checked_mem::detail;

extern "C" void mem_prim_set(void *dest, uint32_t len, uint8_t value)
{
    cm::set_bytes_kernel(static_cast<uint8_t *>(dest), len, value);
}

extern "C" void mem_prim_move(void *dest, const void *src, uint32_t len)
{
    cm::move_bytes_kernel(static_cast<uint8_t *>(dest), static_cast<const uint8_t *>(src), len);
}

extern "C" void mem_prim_set16(uint16_t *dest, uint32_t len, uint16_t value)
{
    cm::set16_kernel(dest, len, value);
}

extern "C" void mem_prim_set32(uint32_t *dest, uint32_t len, uint32_t value)
{
    cm::set32_kernel(dest, len, value);
}

extern "C" void mem_prim_move8(uint8_t *dest, const uint8_t *src, uint32_t len)
{
    cm::move8_kernel(dest, src, len);
}

extern "C" void mem_prim_move16(uint16_t *dest, const uint16_t *src, uint32_t len)
{
    cm::move16_kernel(dest, src, len);
}

extern "C" void mem_prim_move32(uint32_t *dest, const uint32_t *src, uint32_t len)
{
    cm::move32_kernel(dest, src, len);
}

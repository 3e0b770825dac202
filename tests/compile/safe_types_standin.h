/* A stand-in for another bounds-checking library's type header, of the shape such a header has:
 * its own include guard, errno_t as int, rsize_t as size_t unless _RSIZE_T is defined, and
 * RSIZE_MAX unless it is defined. With -DNARROW_RSIZE its rsize_t has 32 bits, as size_t has on
 * a 32-bit target. */
#ifndef __SAFE_TYPES_H__
#define __SAFE_TYPES_H__

#include <stddef.h>
#include <stdint.h>

typedef int errno_t;

#ifndef _RSIZE_T
#define _RSIZE_T
#ifdef NARROW_RSIZE
typedef uint32_t rsize_t;
#else
typedef size_t rsize_t;
#endif
#endif

#ifndef RSIZE_MAX
#define RSIZE_MAX (SIZE_MAX >> 1)
#endif

#endif

/*
 * checked_mem's compatibility interface for code written against the other Annex K libraries:
 * errno_t, rsize_t and RSIZE_MAX (those of <checked_mem/checked_mem.h>), and the limits of the
 * memory functions under the names such code uses. A name already defined is kept.
 */
#ifndef CHECKED_MEM_SAFECLIB_SAFE_TYPES_H
#define CHECKED_MEM_SAFECLIB_SAFE_TYPES_H

#include <checked_mem/checked_mem.h>

#include <stddef.h> /* wchar_t in C */

/* The largest dmax of the byte, 16-bit, 32-bit and wchar_t functions: 256 MiB in each unit. */
#ifndef RSIZE_MAX_MEM
#define RSIZE_MAX_MEM MAX_MEM_BYTES
#endif
#ifndef RSIZE_MAX_MEM16
#define RSIZE_MAX_MEM16 MAX_MEM_ELEMS16
#endif
#ifndef RSIZE_MAX_MEM32
#define RSIZE_MAX_MEM32 MAX_MEM_ELEMS32
#endif
#ifndef RSIZE_MAX_WMEM
#define RSIZE_MAX_WMEM (MAX_MEM_BYTES / sizeof(wchar_t))
#endif

#endif /* CHECKED_MEM_SAFECLIB_SAFE_TYPES_H */

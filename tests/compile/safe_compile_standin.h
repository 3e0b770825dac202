/* A stand-in for another bounds-checking library's header that declares the handler type, with
 * restrict-qualified parameters, inside its include guard. */
#ifndef __SAFE_COMPILE_H__
#define __SAFE_COMPILE_H__

#include "safe_types_standin.h"

typedef void (*constraint_handler_t)(const char *restrict msg, void *restrict ptr, errno_t error);

#endif

/*
 * checked_mem's compatibility interface for code written against the other Annex K libraries:
 * everything of <safe_mem_lib.h> (every checked memory function, zero-length copies and moves as
 * the standard has them), <safe_lib_errno.h> (the status names) and <safe_types.h> (the types
 * and limits). checked_mem has no string functions: a project that calls them keeps the other
 * library for those (see the README, "Moving from another bounds-checking library").
 */
#ifndef CHECKED_MEM_SAFECLIB_SAFE_LIB_H
#define CHECKED_MEM_SAFECLIB_SAFE_LIB_H

#include "safe_lib_errno.h"
#include "safe_mem_lib.h"
#include "safe_types.h"

#endif /* CHECKED_MEM_SAFECLIB_SAFE_LIB_H */

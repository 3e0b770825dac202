// What the library's own code needs defined: every source of the library includes this header
// before any other, so that it compiles with nothing but a C++20 compiler, an optimisation level
// and the repository's root on the include path. Internal: not installed.
//
// The header's inline layers (sanitizer annotations and constant sizes) wrap the exported
// functions in macros of their names; the library's sources define those functions, so they
// compile without the layers.
#ifndef CHECKED_MEM_DETAIL_LIBRARY_SOURCE_H
#define CHECKED_MEM_DETAIL_LIBRARY_SOURCE_H

#ifdef CHECKED_MEM_CHECKED_MEM_H
#error "checked_mem/detail/library_source.h must come before checked_mem/checked_mem.h"
#endif

#ifndef CHECKED_MEM_NO_SANITIZER_ANNOTATIONS
#define CHECKED_MEM_NO_SANITIZER_ANNOTATIONS 1
#endif
#ifndef CHECKED_MEM_NO_INLINE
#define CHECKED_MEM_NO_INLINE 1
#endif

#endif // CHECKED_MEM_DETAIL_LIBRARY_SOURCE_H

/* Another bounds-checking library's headers (stand-ins of their shape) included before
 * <checked_mem/checked_mem.h>, or after it with -DOURS_FIRST: errno_t, rsize_t and
 * constraint_handler_t are declared once each, or twice alike where the standard allows it, and
 * every function is usable with the other library's types. With -DWRONG the other header's
 * rsize_t has 32 bits, which must stop the build where that header comes first (after ours, it
 * leaves rsize_t to ours). With -DFOREIGN_ONLY_WRONG the other headers come only with -DWRONG:
 * on a 32-bit target their rsize_t (size_t) always stops the build, and the program without them
 * is the one that compiles. C99 and later. */
#ifdef WRONG
#define NARROW_RSIZE
#endif
#ifdef OURS_FIRST
#include <checked_mem/checked_mem.h>
#endif
#if defined(WRONG) || !defined(FOREIGN_ONLY_WRONG)
#include "safe_compile_standin.h"
#include "safe_types_standin.h"
#endif
#ifndef OURS_FIRST
#include <checked_mem/checked_mem.h>
#endif

static void report(const char *msg, void *ptr, errno_t error)
{
    (void)msg;
    (void)ptr;
    (void)error;
}

errno_t use_foreign_types(unsigned char *dest, rsize_t dmax, const unsigned char *src);

errno_t use_foreign_types(unsigned char *dest, rsize_t dmax, const unsigned char *src)
{
    const constraint_handler_t handler = report;
    const constraint_handler_t previous = set_mem_constraint_handler_s(handler);
    errno_t r = memcpy_s(dest, dmax, src, dmax);
    (void)set_mem_constraint_handler_s(previous);
    return r;
}

#ifndef RSIZE_MAX
#error "RSIZE_MAX is defined by one header or the other"
#endif

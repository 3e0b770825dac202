// The handler that does nothing: a failure is then reported by its status alone.

#include "detail/library_source.h"

#include <checked_mem/checked_mem.h>

extern "C" void ignore_handler_s(const char *msg, void *ptr, errno_t error)
{
    (void)msg;
    (void)ptr;
    (void)error;
}

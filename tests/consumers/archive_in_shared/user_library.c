/* A user's shared library linked with the static archive: its own functions call the library's,
 * and it exports only its own. */
#include "user_library.h"

#include <checked_mem/checked_mem.h>

static char last_message[64];

static void record(const char *msg, void *ptr, errno_t error)
{
    (void)ptr;
    (void)error;
    size_t i = 0;
    for (; msg[i] != '\0' && i + 1 < sizeof last_message; ++i)
        last_message[i] = msg[i];
    last_message[i] = '\0';
}

int user_copy(void *dest, size_t dmax, const void *src, size_t n)
{
    set_mem_constraint_handler_s(record);
    return memcpy_s(dest, dmax, src, n);
}

const char *user_last_message(void)
{
    return last_message;
}

/* The user library's own interface: the only symbols it exports. */
#ifndef USER_LIBRARY_H
#define USER_LIBRARY_H

#include <stddef.h>

#define USER_API __attribute__((visibility("default")))

/* memcpy_s through the user library, with a handler of its own that keeps the last message. */
USER_API int user_copy(void *dest, size_t dmax, const void *src, size_t n);
USER_API const char *user_last_message(void);

#endif

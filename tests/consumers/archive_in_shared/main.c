/* A program that reaches the checked functions only through the user's shared library. */
#include "user_library.h"

#include <stdio.h>
#include <string.h>

/* A size the compiler cannot see, so that breaking a rule on purpose draws no warning. */
static size_t unseen(size_t n)
{
    volatile size_t v = n;
    return v;
}

int main(void)
{
    char dest[8];
    const char src[8] = "archive";
    int failures = 0;
    if (user_copy(dest, sizeof dest, src, sizeof src) != 0 || memcmp(dest, src, sizeof src) != 0) {
        puts("a valid copy through the user library failed");
        ++failures;
    }
    if (user_copy(dest, sizeof dest, src, unseen(9)) != 403 ||
        strcmp(user_last_message(), "memcpy_s: smax exceeds dmax") != 0) {
        printf("a refused copy returned another status or message: \"%s\"\n", user_last_message());
        ++failures;
    }
    return failures != 0;
}

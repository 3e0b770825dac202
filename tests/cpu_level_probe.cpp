// Prints the kernel level this processor runs (0 portable, 1 x86-64-v3, 2 x86-64-v4), by the
// resolvers' own answer. The build asks it once: a program compiled for a level this processor
// lacks may fault in its static constructors, before any test of it could skip itself.

#include <checked_mem/detail/cpu_level.h>

#include <stdio.h>

int main()
{
    printf("%d", static_cast<int>(checked_mem::detail::cpu_level()));
    return 0;
}

/* Part of sanitizer_cases, compiled in the fortified mode with optimisation: a fill whose dmax
 * exceeds its object is refused, and the library sets the object to the value. Under
 * MemorySanitizer the object must then be initialised, also where the library was built
 * without the sanitizer. */
#define CHECKED_MEM_FORTIFY 1
#include <checked_mem/checked_mem.h>

#include <stdio.h>
#include <stdlib.h>

int fortified_refusal_initialises(void);

int fortified_refusal_initialises(void)
{
    volatile rsize_t dmax = 32; /* beyond the object, at run time only */
    unsigned char *object = malloc(16);
    if (object == NULL || memset_s(object, dmax, 0x5A, 1) != MEM_EBOUNDS)
        return 0;
    for (size_t i = 0; i < 16; ++i)
        if (object[i] != 0x5A) {
            puts("fortified refusal: object not filled");
            return 0;
        }
    free(object);
    return 1;
}

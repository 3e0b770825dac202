/* The fortified layer is reached only through the public header. */
#ifdef WRONG
#include <checked_mem/fortify.h>
#else
#define CHECKED_MEM_FORTIFY 1
#include <checked_mem/checked_mem.h>
#endif

int fortify_direct_placeholder(void);
int fortify_direct_placeholder(void) { return 0; }

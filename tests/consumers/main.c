/* A C consumer of the installed library: every checked copy, once right and once refused, and a
 * checked move and fill. */
#include <checked_mem/checked_mem.h>

#include <stdio.h>
#include <string.h>

/* Handler calls so far; the final check wants exactly 2, so a report from a valid call fails the
   run too. */
static int reports;

static void count(const char *msg, void *ptr, errno_t error)
{
    (void)msg;
    (void)ptr;
    (void)error;
    ++reports;
}

int main(void)
{
    char bytes[8];
    uint16_t halves[4];
    uint32_t words[4];
    const uint16_t h[4] = {1, 2, 3, 4};
    const uint32_t w[4] = {5, 6, 7, 8};

    set_mem_constraint_handler_s(count);
    /* Order matters: each step uses what the last one left, and reports is read after both
       refusals. Moving 7 bytes down by one carries "hecked" with its terminator. The null source
       must clear bytes[0], until then 'h'; 5 elements into 4 must give MEM_EBOUNDS. */
    if (memcpy_s(bytes, sizeof bytes, "checked", 8) != MEM_OK || strcmp(bytes, "checked") != 0 ||
        memmove_s(bytes, sizeof bytes, bytes + 1, 7) != MEM_OK || strcmp(bytes, "hecked") != 0 ||
        memset16_s(halves, 4, 7, 4) != MEM_OK || halves[3] != 7 ||
        memcpy16_s(halves, 4, h, 4) != MEM_OK || halves[3] != 4 ||
        memcpy32_s(words, 4, w, 4) != MEM_OK || words[3] != 8 ||
        memcpy_s(bytes, sizeof bytes, NULL, 1) != MEM_ENULLPTR || bytes[0] != 0 ||
        memcpy32_s(words, 4, w, 5) != MEM_EBOUNDS || reports != 2) {
        fprintf(stderr, "consumer: unexpected result\n");
        return 1;
    }
    puts("consumer: ok");
    return 0;
}

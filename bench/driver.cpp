// The schedule that both timer programs run: three passes over eight sizes.

#include "timing_loop.h"

#include <stdio.h>

int main()
{
    for (uint32_t pass = 0; pass < 3; ++pass) {
        puts("\n"); // with puts' own line feed, each pass opens with two line feeds
        const uint32_t count = 400 + 200 * pass;
        for (uint32_t len = 1024; len <= 8192; len += 1024)
            timing_loop(len, count);
    }
    return 0;
}

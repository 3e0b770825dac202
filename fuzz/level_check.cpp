// Linked into the fuzz targets built against one x86-64 level's kernels alone: before anything
// else runs, a CPU without that level ends the program with status 77 and says so, rather than
// fault on its first vector instruction. CTest reads 77 as a skipped test.

#include "cpu_level.h"

#include <stdio.h>
#include <stdlib.h>

namespace {

[[gnu::constructor]] void require_level()
{
    if (!cpu_has_level(CHECKED_MEM_FUZZ_LEVEL)) {
        printf("skipped: this CPU lacks %s\n", CHECKED_MEM_FUZZ_LEVEL);
        exit(77);
    }
}

} // namespace

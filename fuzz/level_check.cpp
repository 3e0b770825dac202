// Linked into the fuzz targets built against one kernel level alone (CHECKED_MEM_FUZZ_LEVEL:
// portable, v3 or v4): before anything else runs, a CPU that cannot run that level ends the
// program with status 77 and says so, rather than fault on its first vector instruction. CTest
// reads 77 as a skipped test. The answer is the resolvers' own.

#include <checked_mem/detail/cpu_level.h>

#include <stdio.h>
#include <stdlib.h>

namespace {

[[gnu::constructor]] void require_level()
{
    using checked_mem::detail::Level;
    if (checked_mem::detail::cpu_level() < Level::CHECKED_MEM_FUZZ_LEVEL) {
        puts("skipped: this CPU cannot run the kernel level of this build");
        exit(77);
    }
}

} // namespace

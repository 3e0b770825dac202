// A C++ consumer of the installed library.
#include <checked_mem/checked_mem.h>

#include <array>
#include <cstdio>
#include <string>

int main()
{
    static std::string last;
    set_mem_constraint_handler_s([](const char *msg, void *, errno_t) { last = msg; });
    std::array<uint32_t, 4> dest{};
    const std::array<uint32_t, 4> src{1, 2, 3, 4};
    if (memcpy32_s(dest.data(), dest.size(), src.data(), src.size()) != MEM_OK || dest != src)
        return 1;
    if (memcpy32_s(dest.data(), dest.size(), dest.data() + 1, 2) != MEM_EOVERLAP ||
        last != "memcpy32_s: overlap undefined" || dest != std::array<uint32_t, 4>{})
        return 1;
    std::puts("consumer: ok");
    return 0;
}

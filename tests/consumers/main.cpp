// A C++ consumer of the installed library: the C functions, and the C++ interface over them.
#include <checked_mem/checked_mem.h>
#include <checked_mem/checked_mem.hpp>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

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

    // The C++ interface takes the capacities from the containers.
    std::vector<uint32_t> longer{5, 6, 7, 8, 9};
    if (checked_mem::copy(dest, src) != MEM_OK || dest != src ||
        checked_mem::copy(dest, longer) != MEM_EBOUNDS || last != "memcpy32_s: smax exceeds dmax" ||
        checked_mem::move(std::span(longer).subspan(1), std::span(longer).first(4)) != MEM_OK ||
        longer != std::vector<uint32_t>{5, 5, 6, 7, 8} || checked_mem::fill(dest, 7u) != MEM_OK ||
        dest != std::array<uint32_t, 4>{7, 7, 7, 7})
        return 1;
    std::puts("consumer: ok");
    return 0;
}

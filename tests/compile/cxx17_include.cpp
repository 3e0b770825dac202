// Code that uses the whole C++ interface, compiled as C++17: the header's #error, naming C++20,
// must be the only error.
#include <checked_mem/checked_mem.hpp>

#include <array>

int use_everything()
{
    std::array<unsigned char, 8> dest{}, src{};
    int diff = 0;
    checked_mem::scoped_handler handler(ignore_handler_s);
    errno_t status = checked_mem::copy(dest, src);
    status |= checked_mem::move(dest, src);
    status |= checked_mem::fill(dest, 0);
    status |= checked_mem::zero(dest);
    status |= checked_mem::compare(dest, src, diff);
    return status + diff;
}

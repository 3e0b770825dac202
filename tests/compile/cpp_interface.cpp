// Uses of the C++ interface that must not compile, beside their corrected twins; the case is
// chosen with -DCASE_<name>.
#include <checked_mem/checked_mem.hpp>

#include <array>

void consume(const void *p);
void handler(const char *msg, void *ptr, errno_t error);

void test_case()
{
    std::array<int, 3> dest{};
    const std::array<int, 4> four{1, 2, 3, 4};
    const std::array<int, 3> three{1, 2, 3};
    errno_t r = MEM_OK;
#if defined(CASE_static_extent_cannot_fit)
#ifdef WRONG
    r = checked_mem::copy(dest, four);
#else
    r = checked_mem::copy(dest, three);
#endif
#elif defined(CASE_status_ignored)
#ifdef WRONG
    checked_mem::copy(dest, three);
#else
    r = checked_mem::copy(dest, three);
#endif
#elif defined(CASE_const_destination)
#ifdef WRONG
    r = checked_mem::copy(three, dest);
#else
    r = checked_mem::copy(dest, three);
#endif
#elif defined(CASE_scoped_handler_temporary)
    // A temporary would put the previous handler back at once.
#ifdef WRONG
    checked_mem::scoped_handler{handler};
#else
    checked_mem::scoped_handler guard{handler};
#endif
#else
#error "no case selected"
#endif
    (void)four;
    (void)three;
    consume(&r);
    consume(dest.data());
}

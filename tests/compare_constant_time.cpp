// The compares run in time that depends on their lengths alone, checked as constant-time code
// usually is: under valgrind's memcheck, with both inputs marked undefined, so that memcheck
// reports any conditional jump or move, and any address, that depends on their contents. Only the
// result is then marked defined, and checked against a model computed before the marking.
//
// Built against one kernel variant (CHECKED_MEM_TEST_VARIANT); exits with 77 (skipped) where this
// processor cannot run that variant's level, and with 1 on a wrong result. Run it as
// valgrind --error-exitcode=1 (tests/CMakeLists.txt).

#include "compare_model.h"

#include <checked_mem/checked_mem.h>
#include <checked_mem/detail/cpu_level.h>

#include <valgrind/memcheck.h>

#include <stdint.h>
#include <stdio.h>

namespace {

constexpr size_t kMax = 4100;
uint32_t a_cells[kMax], b_cells[kMax];

errno_t compare(const uint8_t *a, const uint8_t *b, size_t n, int *diff)
{
    return memcmp_s(a, n, b, n, diff);
}
errno_t compare(const uint16_t *a, const uint16_t *b, size_t n, int *diff)
{
    return memcmp16_s(a, n, b, n, diff);
}
errno_t compare(const uint32_t *a, const uint32_t *b, size_t n, int *diff)
{
    return memcmp32_s(a, n, b, n, diff);
}

// Every length here, with its elements equal, or differing first at the start, in the middle or
// at the end, either way: each compare with both inputs undefined. Returns the wrong results.
template <typename Elem>
int check_width(const char *name)
{
    const size_t lengths[] = {1,  2,  7,   8,   15,  16,  17,  31,  32,  33,   63,  64,
                              65, 96, 127, 128, 129, 200, 255, 256, 257, 1000, 4097};
    Elem *a = reinterpret_cast<Elem *>(a_cells);
    Elem *b = reinterpret_cast<Elem *>(b_cells);
    int wrong = 0;
    for (size_t n : lengths)
        for (int place = 0; place < 7; ++place) {
            for (size_t i = 0; i < n; ++i)
                a[i] = b[i] = static_cast<Elem>(0x80 + i);
            if (place > 0) {
                const size_t at = (place - 1) / 2 == 0 ? 0 : (place - 1) / 2 == 1 ? n / 2 : n - 1;
                a[at] = static_cast<Elem>(place % 2 ? 0x7F : 0x80);
                b[at] = static_cast<Elem>(place % 2 ? 0x80 : 0x7F);
            }
            const int expected = compare_model(a, b, n);
            VALGRIND_MAKE_MEM_UNDEFINED(a, n * sizeof(Elem));
            VALGRIND_MAKE_MEM_UNDEFINED(b, n * sizeof(Elem));
            int diff = 7;
            const errno_t status = compare(a, b, n, &diff);
            VALGRIND_MAKE_MEM_DEFINED(&diff, sizeof diff);
            VALGRIND_MAKE_MEM_DEFINED(a, n * sizeof(Elem));
            VALGRIND_MAKE_MEM_DEFINED(b, n * sizeof(Elem));
            if (status != MEM_OK || diff != expected) {
                printf("%s, %zu elements, case %d: status %d, diff %d, expected %d\n", name, n,
                       place, static_cast<int>(status), diff, expected);
                ++wrong;
            }
        }
    return wrong;
}

} // namespace

int main()
{
    namespace cm = checked_mem::detail;
    if (cm::cpu_level() < cm::level_of(cm::Variant::CHECKED_MEM_TEST_VARIANT)) {
        puts("skipped: this CPU cannot run the kernel level of this build");
        return 77;
    }
    const int wrong = check_width<uint8_t>("memcmp_s") + check_width<uint16_t>("memcmp16_s") +
                      check_width<uint32_t>("memcmp32_s");
    return wrong == 0 ? 0 : 1;
}

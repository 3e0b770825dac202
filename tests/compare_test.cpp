// The compare kernels of memcmp_s, memcmp16_s and memcmp32_s against a plain model, in a build of
// each kernel variant: the first difference at every place within and across vector blocks, at
// the boundaries between them and in the overlapping last block, values whose order as signed
// elements is the reverse of their order as unsigned ones, later differences the other way in
// the same lane, in a lower lane of a later block and at the end, and lengths from 1 to beyond
// the groups of every level.

#include "compare_model.h"
#include "level_check.h"
#include "widths.h"

#include <checked_mem/checked_mem.h>

#include <stdint.h>

#include <algorithm>
#include <vector>

namespace {

template <typename W>
class CompareKernel : public ::testing::Test {};
TYPED_TEST_SUITE(CompareKernel, CheckedCompares, NamedType);

// Pairs (smaller, larger) as unsigned elements: a top bit set on the larger side (0x7F/0x80 for
// bytes), the extremes, neighbours, and for the wide elements a larger high byte over a smaller
// low byte.
template <typename Elem>
std::vector<std::pair<Elem, Elem>> pairs()
{
    constexpr Elem kTop = static_cast<Elem>(Elem{1} << (8 * sizeof(Elem) - 1));
    return {{static_cast<Elem>(kTop - 1), kTop},
            {0, static_cast<Elem>(~Elem{0})},
            {1, 2},
            {static_cast<Elem>(sizeof(Elem) == 1 ? 0x0F : 0xFF),
             static_cast<Elem>(sizeof(Elem) == 1 ? 0xF0 : 0x100)}};
}

// One compare of n elements of a and b through the checked function, beside the model.
template <typename W>
void expect_model(const typename W::Elem *a, const typename W::Elem *b, size_t n)
{
    int diff = 7;
    ASSERT_EQ(W::compare(a, n, b, n, &diff), MEM_OK);
    ASSERT_EQ(diff, compare_model(a, b, n)) << "n " << n;
}

// Every length from 1 to 200 elements, at 0 and 1 element past the buffers' start, with the first
// difference at every place, each pair both ways; with no later difference, with a later one the
// other way in the same lane of a later block of every width (16, 32, 64 bytes on), and with one
// the other way at the end.
TYPED_TEST(CompareKernel, FirstDifferenceAtEveryPlace)
{
    using Elem = typename TypeParam::Elem;
    constexpr size_t kMax = 200;
    const size_t lane_steps[] = {16 / sizeof(Elem), 32 / sizeof(Elem), 64 / sizeof(Elem)};
    std::vector<Elem> a(kMax + 1), b(kMax + 1);
    for (size_t offset : {0, 1})
        for (size_t n = 1; n <= kMax; ++n)
            for (size_t at = 0; at < n; ++at)
                for (const auto &[smaller, larger] : pairs<Elem>())
                    for (bool a_larger : {false, true})
                        for (int later = -2; later < 3; ++later) {
                            std::fill(a.begin(), a.end(), Elem{0x5A});
                            std::fill(b.begin(), b.end(), Elem{0x5A});
                            Elem *x = a.data() + offset, *y = b.data() + offset;
                            x[at] = a_larger ? larger : smaller;
                            y[at] = a_larger ? smaller : larger;
                            // later: -2 none, -1 at the end, 0 to 2 one block of 16, 32 or 64
                            // bytes further on in the same lane, each the other way.
                            const size_t then = later == -2   ? n
                                                : later == -1 ? n - 1
                                                              : at + lane_steps[later];
                            if (then > at && then < n) {
                                x[then] = a_larger ? 0 : static_cast<Elem>(~Elem{0});
                                y[then] = a_larger ? static_cast<Elem>(~Elem{0}) : 0;
                            }
                            ASSERT_NO_FATAL_FAILURE(expect_model<TypeParam>(x, y, n))
                                << "offset " << offset << ", difference at " << at << ", pair "
                                << +smaller << " / " << +larger << ", later " << later;
                        }
}

// Two differences the other way in different lanes of different blocks: the second one a
// block of 16, 32 or 64 bytes, or two or four of 32 bytes, further on and one element lower in
// its block, so that the lowest lane that differs is not the first difference. At lengths from
// one group of merged blocks to several, with the first difference at every place.
TYPED_TEST(CompareKernel, LowerLaneInALaterBlock)
{
    using Elem = typename TypeParam::Elem;
    const size_t bytes[] = {256, 300, 512 + 37, 1024 + 64};
    const size_t steps[] = {16, 32, 64, 96, 128};
    for (size_t length : bytes) {
        const size_t n = length / sizeof(Elem);
        std::vector<Elem> a(n, Elem{0x5A}), b(n, Elem{0x5A});
        for (size_t at = 0; at < n; ++at)
            for (size_t step : steps)
                for (bool a_larger : {false, true}) {
                    const size_t then = at + step / sizeof(Elem) - 1;
                    if (then >= n)
                        continue;
                    a[at] = a_larger ? Elem{0x80} : Elem{0x7F};
                    b[at] = a_larger ? Elem{0x7F} : Elem{0x80};
                    a[then] = a_larger ? Elem{0} : Elem{0xFF};
                    b[then] = a_larger ? Elem{0xFF} : Elem{0};
                    ASSERT_NO_FATAL_FAILURE(expect_model<TypeParam>(a.data(), b.data(), n))
                        << "differences at " << at << " and " << then;
                    a[at] = b[at] = a[then] = b[then] = Elem{0x5A};
                }
    }
}

// Long ranges: equal, and one difference near each block and group boundary, at the start, the
// middle and the end, both ways.
TYPED_TEST(CompareKernel, LongRanges)
{
    using Elem = typename TypeParam::Elem;
    const size_t lengths[] = {255, 256, 257, 1000, 4099, 65536, 65536 + 33, (size_t{1} << 20) + 5};
    for (size_t n : lengths) {
        std::vector<Elem> a(n, Elem{0x80}), b(n, Elem{0x80});
        ASSERT_NO_FATAL_FAILURE(expect_model<TypeParam>(a.data(), b.data(), n));
        std::vector<size_t> places = {n / 2};
        for (size_t d : {0, 1, 15, 16, 17, 31, 32, 33, 63, 64, 65, 127, 128, 129}) {
            places.push_back(d);
            places.push_back(n - 1 - d);
        }
        for (size_t at : places)
            for (bool a_larger : {false, true}) {
                a[at] = a_larger ? Elem{0x80} : Elem{0x7F};
                b[at] = a_larger ? Elem{0x7F} : Elem{0x80};
                ASSERT_NO_FATAL_FAILURE(expect_model<TypeParam>(a.data(), b.data(), n))
                    << "difference at " << at;
                a[at] = b[at] = Elem{0x80};
            }
    }
}

} // namespace

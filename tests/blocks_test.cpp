// The kernels' building blocks against their own contracts, apart from any size-class ladder:
// each verb over the whole range of lengths it promises to cover, at every offset of dest
// within a cache line, overlapping both ways and apart, compared with a copy through a
// temporary buffer or a plain fill; nothing outside the range may change. Built once per
// x86-64 level (the blocks compile to that level's instructions).

#include <checked_mem/detail/blocks.h>

#include "level_check.h"

#include <gtest/gtest.h>

#include <stdint.h>
#include <string.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace cm = checked_mem::detail;

namespace {


constexpr size_t kLine = 64;

// An arena of distinct bytes with room around every range a case uses.
struct Arena {
    static constexpr size_t kSize = 12288, kBase = 4096;
    alignas(64) uint8_t cells[kSize];
    Arena()
    {
        for (size_t i = 0; i < kSize; ++i)
            cells[i] = static_cast<uint8_t>(i * 131 + 7);
    }
};

// Runs `verb` on a copy operation from src, `distance` bytes from dest (dest_off past a line),
// and compares the whole arena with bytes [lo, lo + n) copied through a temporary buffer.
template <typename Verb>
void expect_copy(Verb verb, size_t lo, size_t n, size_t dest_off, long distance,
                 const std::string &what)
{
    Arena actual, expected;
    const size_t d = Arena::kBase + dest_off;
    const size_t s = static_cast<size_t>(static_cast<long>(d) + distance);
    const std::vector<uint8_t> tmp(expected.cells + s + lo, expected.cells + s + lo + n);
    memcpy(expected.cells + d + lo, tmp.data(), n);
    verb(cm::CopyOp{actual.cells + d, actual.cells + s}, n);
    ASSERT_EQ(0, memcmp(actual.cells, expected.cells, Arena::kSize))
        << what << ": bytes " << lo << " to " << lo + n << ", dest +" << dest_off
        << ", src at " << distance;
}

// Runs `verb` as a fill of n bytes with elements of W bytes, and compares the whole arena with a
// plain fill.
template <size_t W, typename Verb>
void expect_fill(Verb verb, size_t n, size_t dest_off, const std::string &what)
{
    const uint32_t value = 0x12345678u;
    const uint32_t pattern = W == 1 ? 0x78787878u : W == 2 ? 0x56785678u : value;
    // The element as the target stores it, in its own byte order: value's low W bytes.
    const uint8_t value8 = static_cast<uint8_t>(value);
    const uint16_t value16 = static_cast<uint16_t>(value);
    const void *const element = W == 1   ? static_cast<const void *>(&value8)
                                : W == 2 ? static_cast<const void *>(&value16)
                                         : static_cast<const void *>(&value);
    Arena actual, expected;
    const size_t d = Arena::kBase + dest_off;
    for (size_t i = 0; i < n; i += W)
        memcpy(expected.cells + d + i, element, W);
    verb(cm::FillOp<W>{actual.cells + d, pattern}, n);
    ASSERT_EQ(0, memcmp(actual.cells, expected.cells, Arena::kSize))
        << what << ": n " << n << ", dest +" << dest_off << ", element " << W;
}

// Distances of src from dest that overlap from one byte to nearly all of the range, in both
// directions, and one that keeps the ranges apart.
std::vector<long> distances(size_t n)
{
    const long m = static_cast<long>(n);
    return {-m - 5, -m + 1, -m / 2, -33, -7, -1, 0, 1, 7, 33, m / 2, m - 1, m + 5};
}

// Every value from first to last.
std::vector<size_t> every(size_t first, size_t last)
{
    std::vector<size_t> values;
    for (size_t v = first; v <= last; ++v)
        values.push_back(v);
    return values;
}

// The lengths a loop verb is held to: every one from `first` to several steps of 4N beyond, and
// a long one.
template <size_t N>
std::vector<size_t> loop_lengths(size_t first)
{
    std::vector<size_t> lens = every(first, 12 * N + 1);
    lens.push_back(3000);
    return lens;
}

// Runs `verb` as a fill of every length in lens at every offset, with elements of each width
// (1, 2, 4 bytes) that divides the length.
template <typename Verb>
void expect_fills(Verb verb, const std::vector<size_t> &lens, const std::vector<size_t> &offsets,
                  const std::string &what)
{
    for (size_t n : lens)
        for (size_t off : offsets) {
            if (n % 4 == 0)
                expect_fill<4>(verb, n, off, what);
            if (n % 2 == 0)
                expect_fill<2>(verb, n, off, what);
            expect_fill<1>(verb, n, off, what);
            if (::testing::Test::HasFatalFailure())
                return;
        }
}

// head_tail<N, K> covers every length in [K*N, 2*K*N], also overlapping either way: it loads
// everything before it stores.
template <size_t N, size_t K>
void head_tail_contract()
{
    const std::string what = "head_tail<" + std::to_string(N) + ", " + std::to_string(K) + ">";
    for (size_t n = K * N; n <= 2 * K * N; ++n)
        for (size_t off : {size_t{0}, size_t{1}, size_t{3}, kLine - 1})
            for (long k : distances(n)) {
                expect_copy([](const cm::CopyOp &op, size_t len) { cm::head_tail<N, K>(op, len); },
                            0, n, off, k, what);
                if (::testing::Test::HasFatalFailure())
                    return;
            }
    // A fill's stores lie at multiples of the element width; its lengths are whole elements.
    for (size_t n = K * N; n <= 2 * K * N; ++n)
        for (size_t off : {size_t{0}, size_t{4}, size_t{6}}) {
            if (n % 4 == 0 && N >= 4)
                expect_fill<4>([](const auto &op, size_t len) { cm::head_tail<N, K>(op, len); },
                               n, off, what);
            if (n % 2 == 0 && N >= 2)
                expect_fill<2>([](const auto &op, size_t len) { cm::head_tail<N, K>(op, len); },
                               n, off, what);
            expect_fill<1>([](const auto &op, size_t len) { cm::head_tail<N, K>(op, len); }, n,
                           off, what);
            if (::testing::Test::HasFatalFailure())
                return;
        }
}

TEST(Blocks, HeadTailCoversItsWholeRangeExactly)
{
    head_tail_contract<2, 1>();
    head_tail_contract<4, 1>();
    head_tail_contract<8, 1>();
    head_tail_contract<16, 1>();
    head_tail_contract<32, 1>();
    head_tail_contract<64, 1>();
    head_tail_contract<32, 2>();
    head_tail_contract<64, 2>();
    head_tail_contract<32, 4>();
    head_tail_contract<64, 4>();
    head_tail_contract<32, 8>();
}

// run<N, K> moves exactly its K chunks at its offset, exact in either direction.
TEST(Blocks, RunCopiesItsChunksAtItsOffset)
{
    for (size_t at : {0, 1, 17, 64})
        for (long k : {-300L, -129L, -1L, 1L, 5L, 129L, 300L}) {
            expect_copy([at](const cm::CopyOp &op, size_t) { cm::run<32, 4>(op, at); }, at, 128,
                        3, k, "run<32, 4>");
            expect_copy([at](const cm::CopyOp &op, size_t) { cm::run<16, 1>(op, at); }, at, 16,
                        0, k, "run<16, 1>");
            expect_copy([at](const cm::CopyOp &op, size_t) { cm::run<1, 1>(op, at); }, at, 1, 0,
                        k, "run<1, 1>");
        }
}

// The loops cover every length above 4N: from just above it to several steps beyond, and a
// long one, aligned to the Line (a cache line, or a chunk) or not, unrolled or not. Upward they
// are exact where dest lies below src or the ranges are apart, downward where dest lies above.
template <size_t N, size_t Line>
void loop_contract(bool unrolled)
{
    const std::string what = "loop_and_tail<" + std::to_string(N) + ", " +
                             std::to_string(Line) + ">" + (unrolled ? " unrolled" : "");
    const std::vector<size_t> lens = loop_lengths<N>(4 * N + 1);
    for (size_t n : lens)
        for (size_t off : {size_t{0}, size_t{1}, size_t{31}, kLine - 1})
            for (bool align : {false, true})
                for (long k : distances(n)) {
                    if (k > 0 || k <= -static_cast<long>(n))
                        expect_copy(
                            [=](const cm::CopyOp &op, size_t len) {
                                cm::loop_and_tail_up<N, Line>(op, len, align, unrolled);
                            },
                            0, n, off, k, what + " up");
                    if (k < 0 || k >= static_cast<long>(n))
                        expect_copy(
                            [=](const cm::CopyOp &op, size_t len) {
                                cm::loop_and_tail_down<N, Line>(op, len, align, unrolled);
                            },
                            0, n, off, k, what + " down");
                    if (::testing::Test::HasFatalFailure())
                        return;
                }
    for (bool align : {false, true}) {
        expect_fills(
            [=](const auto &op, size_t len) {
                cm::loop_and_tail_up<N, Line>(op, len, align, unrolled);
            },
            lens, {size_t{0}, size_t{4}, size_t{62}}, what + " fill");
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

TEST(Blocks, LoopsCoverEveryLengthAboveFourChunks)
{
    for (bool unrolled : {false, true}) {
        loop_contract<16, kLine>(unrolled);
        loop_contract<32, kLine>(unrolled);
        loop_contract<64, kLine>(unrolled);
        loop_contract<16, 16>(unrolled);
        loop_contract<32, 32>(unrolled);
    }
}

// head_loop_tail fills every length from 4N: from 4N to several steps beyond, and a long one, at
// offsets of dest that put the loop's first Line boundary at each end of its range.
template <size_t N, size_t Line>
void head_loop_tail_contract()
{
    expect_fills([](const auto &op, size_t len) { cm::head_loop_tail<N, Line>(op, len); },
                 loop_lengths<N>(4 * N), {size_t{0}, size_t{2}, size_t{4}, Line - 4, Line - 1},
                 "head_loop_tail<" + std::to_string(N) + ", " + std::to_string(Line) + ">");
}

TEST(Blocks, HeadLoopTailFillsEveryLengthFromFourChunks)
{
    head_loop_tail_contract<16, kLine>();
    head_loop_tail_contract<32, kLine>();
    head_loop_tail_contract<64, kLine>();
    head_loop_tail_contract<16, 16>();
    head_loop_tail_contract<32, 32>();
}

#if CHECKED_MEM_HAVE_REP_STRINGS
// rep_copy_up covers any length upward, exact where dest lies below src or the ranges are apart.
TEST(Blocks, RepCopyUpCoversAnyLengthUpward)
{
    for (size_t n : {size_t{0}, size_t{1}, size_t{7}, size_t{64}, size_t{65}, size_t{1000},
                     size_t{3000}})
        for (size_t off : {size_t{0}, size_t{1}, kLine - 1})
            for (long k : distances(n)) {
                if (k <= 0 && k > -static_cast<long>(n))
                    continue;
                expect_copy([](const cm::CopyOp &op, size_t len) { cm::rep_copy_up(op, len); }, 0,
                            n, off, k, "rep_copy_up");
                if (::testing::Test::HasFatalFailure())
                    return;
            }
}

// rep_fill<N, Line> covers every length from 2 * Line, at every offset of dest within a line
// (for elements too, which need not be aligned), for each element width: the string
// instruction's words start at a multiple of W from dest.
template <size_t N>
void rep_fill_contract()
{
    const std::string what = "rep_fill<" + std::to_string(N) + ">";
    auto verb = [](const auto &op, size_t len) { cm::rep_fill<N, kLine>(op, len); };
    expect_fills(verb, every(2 * kLine, 4 * kLine + 16), every(0, kLine - 1), what);
    if (::testing::Test::HasFatalFailure())
        return;
    for (size_t off : {size_t{0}, size_t{4}, size_t{62}})
        expect_fill<2>(verb, 5000, off, what);
}

TEST(Blocks, RepFillCoversEveryLengthFromTwoLines)
{
    rep_fill_contract<32>();
    rep_fill_contract<64>();
}
#endif

// The line lead reaches the first line boundary strictly above dest, rounded down to the
// element width; the trail the last one at or below dest's end.
TEST(Blocks, LineLeadAndTrailFindTheBoundaries)
{
    alignas(64) static uint8_t cells[256];
    for (size_t off = 0; off < kLine; ++off) {
        const cm::CopyOp bytes{cells + off, cells};
        EXPECT_EQ(cm::line_lead<kLine>(bytes), kLine - off) << off;
        const cm::FillOp<4> words{cells + off, 0};
        EXPECT_EQ(cm::line_lead<kLine>(words), (kLine - off) & ~size_t{3}) << off;
        for (size_t n : {size_t{100}, size_t{128}, size_t{129}})
            EXPECT_EQ(cm::line_trail<kLine>(bytes, n), (off + n) / kLine * kLine - off)
                << off << " " << n;
    }
}

} // namespace

// Every rule of the checked functions called with compile-time constant sizes, so through the
// header's inline layer, against the exported function called with the same arguments: the same
// status, the same handler calls, the same memory afterwards. The cases reach the inline copy,
// move, fill and wipe (sizes within the layer's reach) and every way out of it to the library.

#include <checked_mem/checked_mem.h>

#include <gtest/gtest.h>

#include <stdint.h>
#include <string.h>

#include <string>
#include <utility>
#include <vector>

#ifdef CHECKED_MEM_CONSTANT_SIZES

// The wrong calls are deliberate, with constants, which the compilers rightly warn of.
#pragma GCC diagnostic ignored "-Wnonnull"
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wstringop-overflow"
#pragma GCC diagnostic ignored "-Wstringop-overread"
#pragma GCC diagnostic ignored "-Warray-bounds"
#endif

namespace {

std::vector<std::pair<std::string, errno_t>> calls;

void record(const char *msg, void *, errno_t error)
{
    calls.emplace_back(msg, error);
}

class InlineConstant : public ::testing::Test {
protected:
    void SetUp() override { previous_ = set_mem_constraint_handler_s(record); }
    void TearDown() override { set_mem_constraint_handler_s(previous_); }

private:
    constraint_handler_t previous_ = nullptr;
};

constexpr size_t kCells = 3 * CHECKED_MEM_INLINE_MAX;

// One element more than the inline layer reaches: the first size the library does alone.
template <class T>
constexpr rsize_t kPastReach = CHECKED_MEM_INLINE_MAX / sizeof(T) + 1;

// One call made twice on identical arenas, inline and exported; dest and src are element
// offsets into the arena, or -1 for a null pointer.
template <class T, class Inline, class Exported>
void expect_same(Inline inline_call, Exported exported_call, long dest, long src,
                 const char *what)
{
    struct Run {
        T cells[kCells];
        errno_t status;
        std::vector<std::pair<std::string, errno_t>> calls;
    } runs[2];
    for (int r = 0; r < 2; ++r) {
        for (size_t i = 0; i < kCells; ++i)
            runs[r].cells[i] = static_cast<T>(0x9E3779B9u * (i + 1));
        T *d = dest < 0 ? nullptr : runs[r].cells + dest;
        T *s = src < 0 ? nullptr : runs[r].cells + src;
        calls.clear();
        runs[r].status = r == 0 ? inline_call(d, s) : exported_call(d, s);
        runs[r].calls = calls;
    }
    SCOPED_TRACE(std::string(what) + ", dest at " + std::to_string(dest) + ", src at " +
                 std::to_string(src));
    EXPECT_EQ(runs[0].status, runs[1].status);
    EXPECT_EQ(runs[0].calls, runs[1].calls);
    EXPECT_EQ(0, memcmp(runs[0].cells, runs[1].cells, sizeof runs[0].cells));
}

// The copy or move fn of elements T with constant dmax D and smax S.
#define SAME_COPY(fn, T, D, S, dest, src)                                                      \
    expect_same<T>([](T *d, const T *s) { return fn(d, D, s, S); },                             \
                   [](T *d, const T *s) { return (fn)(d, D, s, S); }, dest, src,               \
                   #fn "(dest, " #D ", src, " #S ")")

// Every rule of a copy or move: success within the inline layer's reach and one element past
// it, each length rule, each null pointer, the ranges apart, adjacent, overlapping either way,
// equal.
#define COPY_CASES(fn, T, limit)                                                                \
    SAME_COPY(fn, T, 16, 16, 0, 40);                                                            \
    SAME_COPY(fn, T, kPastReach<T>, kPastReach<T>, 0, kPastReach<T>);                           \
    SAME_COPY(fn, T, kPastReach<T>, kPastReach<T>, 1, 0);                                       \
    SAME_COPY(fn, T, 16, 5, 0, 40);                                                             \
    SAME_COPY(fn, T, 32, 32, 0, 64);                                                            \
    SAME_COPY(fn, T, 0, 4, 0, 40);                                                              \
    SAME_COPY(fn, T, limit + 1, 4, 0, 40);                                                      \
    SAME_COPY(fn, T, 16, 0, 0, 40);                                                             \
    SAME_COPY(fn, T, 16, 17, 0, 40);                                                            \
    SAME_COPY(fn, T, 16, 4, -1, 40);                                                            \
    SAME_COPY(fn, T, 16, 4, -1, -1);                                                            \
    SAME_COPY(fn, T, 16, 4, 0, -1);                                                             \
    SAME_COPY(fn, T, 16, 4, 0, 16);                                                             \
    SAME_COPY(fn, T, 16, 4, 0, 15);                                                             \
    SAME_COPY(fn, T, 16, 4, 0, 3);                                                              \
    SAME_COPY(fn, T, 16, 4, 4, 0);                                                              \
    SAME_COPY(fn, T, 16, 4, 3, 0);                                                              \
    SAME_COPY(fn, T, 16, 4, 8, 8)

TEST_F(InlineConstant, CopiesAndMovesDecideEveryRuleAsTheLibrary)
{
    COPY_CASES(memcpy_s, uint8_t, MAX_MEM_BYTES);
    COPY_CASES(memcpy16_s, uint16_t, MAX_MEM_ELEMS16);
    COPY_CASES(memcpy32_s, uint32_t, MAX_MEM_ELEMS32);
    COPY_CASES(wmemcpy_s, wchar_t, RSIZE_MAX / sizeof(wchar_t));
    COPY_CASES(memmove_s, uint8_t, MAX_MEM_BYTES);
    COPY_CASES(memmove16_s, uint16_t, MAX_MEM_ELEMS16);
    COPY_CASES(memmove32_s, uint32_t, MAX_MEM_ELEMS32);
    COPY_CASES(wmemmove_s, wchar_t, RSIZE_MAX / sizeof(wchar_t));
}

// A move of N bytes within the inline layer's reach, at every distance between the ranges from
// apart below to apart above, against memmove on a copy of the same bytes: every size class of
// the register move, overlapping both ways.
template <size_t N>
void expect_exact_moves()
{
    constexpr long kAt = CHECKED_MEM_INLINE_MAX + 1;
    constexpr size_t kArena = 3 * CHECKED_MEM_INLINE_MAX + 3;
    for (long shift = -static_cast<long>(N) - 1; shift <= static_cast<long>(N) + 1; ++shift) {
        unsigned char arena[kArena], expected[kArena];
        for (size_t i = 0; i < sizeof arena; ++i)
            arena[i] = static_cast<unsigned char>(0x9Du * (i + 1));
        memcpy(expected, arena, sizeof arena);
        memmove(expected + kAt, expected + kAt + shift, N);
        EXPECT_EQ(MEM_OK, memmove_s(arena + kAt, N, arena + kAt + shift, N));
        EXPECT_EQ(0, memcmp(arena, expected, sizeof arena))
            << N << "-byte move, src " << shift << " bytes from dest";
    }
}
template <size_t... N>
void expect_exact_moves_of(std::index_sequence<N...>)
{
    (expect_exact_moves<N + 1>(), ...);
}

TEST_F(InlineConstant, MovesOfEverySizeAreExactAtEveryDistance)
{
    expect_exact_moves_of(std::make_index_sequence<CHECKED_MEM_INLINE_MAX>{});
}

#define SAME_FILL(fn, T, D, N, dest)                                                           \
    expect_same<T>([](T *d, const T *) { return fn(d, D, static_cast<T>(0xA5C3E1F7u), N); },    \
                   [](T *d, const T *) { return (fn)(d, D, static_cast<T>(0xA5C3E1F7u), N); }, \
                   dest, 0, #fn "(dest, " #D ", value, " #N ")")

// Every rule of a fill: within reach and one element past it, n of 0, n above dmax, dmax above
// the limit, a null dest.
#define FILL_CASES(fn, T, limit)                                                                \
    SAME_FILL(fn, T, 16, 16, 0);                                                                \
    SAME_FILL(fn, T, kPastReach<T>, kPastReach<T>, 1);                                          \
    SAME_FILL(fn, T, 16, 7, 1);                                                                 \
    SAME_FILL(fn, T, 100, 100, 0);                                                              \
    SAME_FILL(fn, T, 16, 0, 0);                                                                 \
    SAME_FILL(fn, T, 0, 0, 0);                                                                  \
    SAME_FILL(fn, T, 16, 17, 0);                                                                \
    SAME_FILL(fn, T, limit + 1, 4, 0);                                                          \
    SAME_FILL(fn, T, 16, 4, -1)

TEST_F(InlineConstant, FillsDecideEveryRuleAsTheLibrary)
{
    FILL_CASES(memset_s, uint8_t, MAX_MEM_BYTES);
    FILL_CASES(memset16_s, uint16_t, MAX_MEM_ELEMS16);
    FILL_CASES(memset32_s, uint32_t, MAX_MEM_ELEMS32);
}

#define SAME_ZERO(fn, T, D, dest)                                                              \
    expect_same<T>([](T *d, const T *) { return fn(d, D); },                                    \
                   [](T *d, const T *) { return (fn)(d, D); }, dest, 0, #fn "(dest, " #D ")")

// Every rule of a wipe: within reach and beyond it, dmax of 0, dmax above the limit, a null
// dest.
#define ZERO_CASES(fn, T, limit)                                                                \
    SAME_ZERO(fn, T, 16, 0);                                                                    \
    SAME_ZERO(fn, T, 7, 1);                                                                     \
    SAME_ZERO(fn, T, 100, 0);                                                                   \
    SAME_ZERO(fn, T, 0, 0);                                                                     \
    SAME_ZERO(fn, T, limit + 1, 0);                                                             \
    SAME_ZERO(fn, T, 16, -1)

TEST_F(InlineConstant, WipesDecideEveryRuleAsTheLibrary)
{
    ZERO_CASES(memzero_s, uint8_t, MAX_MEM_BYTES);
    ZERO_CASES(memzero16_s, uint16_t, MAX_MEM_ELEMS16);
    ZERO_CASES(memzero32_s, uint32_t, MAX_MEM_ELEMS32);
}

} // namespace

#else

// Under the sanitizer annotations (or in an unoptimised build) every call goes to the library.
TEST(InlineConstant, IsOffInThisBuild)
{
    GTEST_SKIP() << "the inline layer's constant sizes are off in this build";
}

#endif

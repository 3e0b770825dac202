// The primitives against plain reference models, over every small offset pair and length in
// both directions, so that every alignment residue of dest, src and their ends is reached.

#include "level_check.h"
#include "widths.h"

#include <checked_mem/detail/kernels.h>
#include <checked_mem/detail/thresholds.h>
#include <checked_mem/detail/vector_kernels.h>

#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace {


// A move primitive and a fill primitive under test, one traits type each. The byte primitives
// are rows of the same tables as the element primitives.
template <typename E, auto Move>
struct MoveOf {
    using Elem = E;
    static void move(Elem *d, const Elem *s, uint32_t n) { Move(d, s, n); }
};
template <typename E, auto Set>
struct FillOf {
    using Elem = E;
    static void set(Elem *d, uint32_t n, Elem v) { Set(d, n, v); }
};

struct MoveBytes : MoveOf<uint8_t, mem_prim_move> {
    static constexpr const char *name = "mem_prim_move";
};
struct Move8 : MoveOf<uint8_t, mem_prim_move8> {
    static constexpr const char *name = "mem_prim_move8";
};
struct Move16 : MoveOf<uint16_t, mem_prim_move16> {
    static constexpr const char *name = "mem_prim_move16";
};
struct Move32 : MoveOf<uint32_t, mem_prim_move32> {
    static constexpr const char *name = "mem_prim_move32";
};
struct SetBytes : FillOf<uint8_t, mem_prim_set> {
    static constexpr const char *name = "mem_prim_set";
};
struct Set16 : FillOf<uint16_t, mem_prim_set16> {
    static constexpr const char *name = "mem_prim_set16";
};
struct Set32 : FillOf<uint32_t, mem_prim_set32> {
    static constexpr const char *name = "mem_prim_set32";
};

template <typename P>
class MovePrimitive : public ::testing::Test {};
template <typename P>
class FillPrimitive : public ::testing::Test {};

using Moves = ::testing::Types<MoveBytes, Move8, Move16, Move32>;
using Fills = ::testing::Types<SetBytes, Set16, Set32>;
TYPED_TEST_SUITE(MovePrimitive, Moves, NamedType);
TYPED_TEST_SUITE(FillPrimitive, Fills, NamedType);

// Offsets 0 to 23 reach every alignment residue of dest, src and their ends, for bytes also
// within a vector register; lengths up to 48 cover no word or block, one and several, each with
// every remainder up to 15.
constexpr size_t kMaxOffset = 24;
constexpr size_t kMaxMoveLen = 48;
constexpr size_t kCells = 96;
constexpr size_t kMaxFillLen = kCells - kMaxOffset;

// An arena aligned beyond any word or vector, with distinct non-zero elements (also as bytes).
template <typename Elem>
struct Arena {
    alignas(64) std::array<Elem, kCells> cells;
    Arena()
    {
        for (size_t i = 0; i < kCells; ++i)
            cells[i] = static_cast<Elem>(0x9E3779B9u * (i + 1));
    }
};

std::string where(size_t d, size_t s, size_t len)
{
    return "dest +" + std::to_string(d) + ", src +" + std::to_string(s) + ", len " +
           std::to_string(len) + " (elements)";
}

TYPED_TEST(MovePrimitive, EqualsCopyThroughTemporaryBuffer)
{
    using Elem = typename TypeParam::Elem;
    for (size_t d = 0; d < kMaxOffset; ++d)
        for (size_t s = 0; s < kMaxOffset; ++s)
            for (size_t len = 0; len <= kMaxMoveLen; ++len) {
                Arena<Elem> actual, expected;
                const std::vector<Elem> tmp(expected.cells.begin() + s,
                                            expected.cells.begin() + s + len);
                std::copy(tmp.begin(), tmp.end(), expected.cells.begin() + d);
                TypeParam::move(actual.cells.data() + d, actual.cells.data() + s,
                                static_cast<uint32_t>(len));
                ASSERT_EQ(actual.cells, expected.cells) << where(d, s, len);
            }
}

// The values' bytes are all equal or all differ, so the comparison of the bytes also shows
// their order.
TYPED_TEST(FillPrimitive, EqualsPlainFillInTheValuesByteOrder)
{
    using Elem = typename TypeParam::Elem;
    for (uint32_t v : {0u, 0x5A5A5A5Au, 0xFFFFFFFFu, 0x12345678u}) {
        const Elem value = static_cast<Elem>(v);
        for (size_t d = 0; d < kMaxOffset; ++d)
            for (size_t len = 0; len <= kMaxFillLen; ++len) {
                Arena<Elem> actual, expected;
                uint8_t *e = reinterpret_cast<uint8_t *>(expected.cells.data() + d);
                for (size_t i = 0; i < len; ++i)
                    memcpy(e + i * sizeof(Elem), &value, sizeof(Elem));
                TypeParam::set(actual.cells.data() + d, static_cast<uint32_t>(len), value);
                ASSERT_EQ(0, memcmp(actual.cells.data(), expected.cells.data(), sizeof actual.cells))
                    << where(d, 0, len) << ", value 0x" << std::hex << uint32_t{value};
            }
    }
}

// Every length at which a kernel changes its path, and one element below and above it, at every
// width: the boundaries come from the kernels' own thresholds. Beside them, lengths that run the
// main loops several times with every residue of their remainders nearby. All at overlap
// distances from one element up, in both directions, and with the ranges apart.
template <typename Elem, size_t N>
void add_boundary_lens(std::vector<size_t> &lens, const size_t (&boundaries)[N])
{
    for (size_t bytes : boundaries) {
        const size_t at = bytes / sizeof(Elem);
        for (size_t len : {at - 1, at, at + 1})
            if (at != 0 && std::find(lens.begin(), lens.end(), len) == lens.end())
                lens.push_back(len);
    }
}
template <typename Elem>
std::vector<size_t> long_lens()
{
    std::vector<size_t> lens = {1021, 1024, 1027, 1100, 2200, 4099, 5000};
    add_boundary_lens<Elem>(lens, checked_mem::detail::kPathBoundaries);
    return lens;
}
// A fill's lengths also reach the boundaries of the fills alone.
template <typename Elem>
std::vector<size_t> long_fill_lens()
{
    std::vector<size_t> lens = long_lens<Elem>();
    add_boundary_lens<Elem>(lens, checked_mem::detail::kLongFillBoundaries);
    return lens;
}
constexpr size_t kLongest =
    *std::max_element(std::begin(checked_mem::detail::kPathBoundaries),
                      std::end(checked_mem::detail::kPathBoundaries)) +
    1;
constexpr long kApart = static_cast<long>(kLongest) + 328;
constexpr long kDistances[] = {-kApart, -129, -64, -33, -32, -31, -5, -4, -1, 1,
                               3,       4,    5,   31,  32,  33,  64, 129, kApart};
// dest at these element offsets past a 64-byte boundary: a cache line's start to its end.
constexpr size_t kLineOffsets[] = {0, 1, 3, 8, 15};
constexpr size_t kLongBase = kApart, kLongCells = 3 * kApart;

#ifdef CHECKED_MEM_TEST_VARIANT
// A build of one variant runs that variant's kernels, so that its tests test them: the string
// instructions too where the build may use them.
TEST(Variant, TheBuildRunsItsVariant)
{
    namespace cm = checked_mem::detail;
    constexpr cm::Variant named = cm::Variant::CHECKED_MEM_TEST_VARIANT;
#if defined(CHECKED_MEM_HAVE_REP_STRINGS)
    constexpr cm::Variant expected = named;
#else
    constexpr cm::Variant expected = cm::variant_for({cm::level_of(named), false});
#endif
    EXPECT_STREQ(cm::kernels_in_use(), cm::variant_name(expected));
}
#endif

template <typename Elem>
std::vector<Elem> long_arena(size_t cells = kLongCells)
{
    std::vector<Elem> a(cells);
    for (size_t i = 0; i < cells; ++i)
        a[i] = static_cast<Elem>(0x9E3779B9u * (i + 1));
    return a;
}

// The index of the first element at or after `from` that starts a 64-byte line.
template <typename Elem>
size_t line_start(const std::vector<Elem> &cells, size_t from)
{
    return from + (64 - reinterpret_cast<uintptr_t>(cells.data() + from) % 64) % 64 / sizeof(Elem);
}

TYPED_TEST(MovePrimitive, LongRunsEqualCopyThroughTemporaryBuffer)
{
    using Elem = typename TypeParam::Elem;
    for (size_t len : long_lens<Elem>())
        for (long k : kDistances)
            for (size_t off : kLineOffsets) {
                std::vector<Elem> actual = long_arena<Elem>(), expected = actual;
                const size_t d = line_start(actual, kLongBase) + off;
                const size_t s = static_cast<size_t>(static_cast<long>(d) + k);
                const std::vector<Elem> tmp(expected.begin() + s, expected.begin() + s + len);
                std::copy(tmp.begin(), tmp.end(), expected.begin() + d);
                TypeParam::move(actual.data() + d, actual.data() + s, static_cast<uint32_t>(len));
                ASSERT_EQ(actual, expected) << where(d, s, len);
            }
}

// Upward copies between ranges apart, long enough for rep movsb, with dest r bytes above src
// modulo the page: r at each end of the distances that x86-64-v3 copies with its loop instead
// (1 to kRepMovsbNear - 1) and just outside them, src below dest and above it.
TYPED_TEST(MovePrimitive, LongRunsApartEqualCopyAtDistancesNearThePage)
{
    namespace cm = checked_mem::detail;
    using Elem = typename TypeParam::Elem;
    constexpr size_t w = sizeof(Elem);
    const size_t at = cm::kRepMovsbFrom / w;
    const size_t far = 16 * cm::kPage / w; // further than the longest length, in elements
    for (size_t r : {size_t{0}, w, cm::kRepMovsbNear - w, cm::kRepMovsbNear})
        for (bool src_below : {true, false})
            for (size_t len : {at - 1, at, at + 1, 2 * at})
                for (size_t off : kLineOffsets) {
                    std::vector<Elem> actual = long_arena<Elem>(3 * far), expected = actual;
                    const size_t low = line_start(actual, 64) + off;
                    const size_t d = src_below ? low + far + r / w : low;
                    const size_t s = src_below ? low : low + far - r / w;
                    std::copy(expected.begin() + s, expected.begin() + s + len,
                              expected.begin() + d);
                    TypeParam::move(actual.data() + d, actual.data() + s,
                                    static_cast<uint32_t>(len));
                    ASSERT_EQ(actual, expected) << where(d, s, len) << ", dest " << r
                                                << " B above src modulo the page";
                }
}

// Fills of each of lens elements, dest at each of kLineOffsets past a line, against std::fill_n.
template <typename P>
void expect_long_fills(const std::vector<size_t> &lens)
{
    using Elem = typename P::Elem;
    const Elem value = static_cast<Elem>(0xA5C3E1F7u);
    const size_t cells = *std::max_element(lens.begin(), lens.end()) + 2 * kLongBase;
    for (size_t len : lens)
        for (size_t off : kLineOffsets) {
            std::vector<Elem> actual(cells, Elem{1}), expected = actual;
            const size_t d = line_start(actual, kLongBase) + off;
            std::fill_n(expected.begin() + d, len, value);
            P::set(actual.data() + d, static_cast<uint32_t>(len), value);
            ASSERT_EQ(actual, expected) << "fill at +" << d << ", len " << len;
        }
}

TYPED_TEST(FillPrimitive, LongRunsEqualPlainFill)
{
    expect_long_fills<TypeParam>(long_fill_lens<typename TypeParam::Elem>());
}

#if CHECKED_MEM_HAVE_REP_STRINGS && defined(CHECKED_MEM_TEST_VARIANT)
// x86-64-v3's _erms fills turn to rep stosq at a length that the processor's cache sets at run
// time: set low here, so that both sides of it run, at lengths of one element below, at and
// above it, whole elements or not. The length is the library's internal variable, which only
// the static builds of one variant let a test set; of those, the build of x86-64-v3's _erms
// variant reaches it, and the others fill these lengths as any other.
TYPED_TEST(FillPrimitive, LongRunsEqualPlainFillAcrossARepStosLengthSetAtRunTime)
{
    namespace cm = checked_mem::detail;
    struct Restore {
        size_t from = cm::v3_rep_stos_from_in_use;
        ~Restore() { cm::v3_rep_stos_from_in_use = from; }
    } restore;
    for (size_t from : {size_t{1024}, size_t{4099}}) {
        cm::v3_rep_stos_from_in_use = from;
        const size_t at = from / sizeof(typename TypeParam::Elem);
        SCOPED_TRACE("rep stosq from " + std::to_string(from) + " B");
        expect_long_fills<TypeParam>({at - 1, at, at + 1});
    }
}
#endif

} // namespace

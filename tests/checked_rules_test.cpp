// The rules of the checked copies, moves and fills: order, statuses, messages, clearing,
// overlap. The copies and the moves share every table; they differ only where a copy refuses
// an overlap that a move carries out.

#include "widths.h"

#include <checked_mem/detail/thresholds.h>

#include <string.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr rsize_t kMaxRsize = std::numeric_limits<rsize_t>::max();

// One element-typed arena; every call under test points into it, so comparing the whole arena
// with a model shows any write outside the allowed region.
template <typename Elem>
struct Arena {
    static constexpr size_t kSize = 512;
    std::vector<Elem> cells = std::vector<Elem>(kSize);

    Arena()
    {
        for (size_t i = 0; i < kSize; ++i)
            cells[i] = static_cast<Elem>(0x5A5A5A5Au + 0x01030507u * (i + 1)) | 1; // never 0
    }
    Elem *at(size_t i) { return cells.data() + i; }
};

struct HandlerCall {
    std::string msg;
    void *ptr;
    errno_t error;
    std::vector<uint8_t> arena_bytes; // the arena as the handler saw it
};

// Records every handler call and what the arena held at that moment.
struct Recorder {
    static inline std::vector<HandlerCall> calls;
    static inline const void *arena = nullptr;
    static inline size_t arena_bytes = 0;

    static void handler(const char *msg, void *ptr, errno_t error)
    {
        const uint8_t *a = static_cast<const uint8_t *>(arena);
        calls.push_back({msg, ptr, error, std::vector<uint8_t>(a, a + arena_bytes)});
    }
};

// The arena, the recording handler and the checks every checked function's test shares.
template <typename W>
class CheckedCall : public ::testing::Test {
protected:
    using Elem = typename W::Elem;
    Arena<Elem> arena;

    void SetUp() override
    {
        Recorder::calls.clear();
        Recorder::arena = arena.cells.data();
        Recorder::arena_bytes = arena.cells.size() * sizeof(Elem);
        previous_ = set_mem_constraint_handler_s(Recorder::handler);
    }
    void TearDown() override { set_mem_constraint_handler_s(previous_); }

    // Runs one call, checks the status and the handler call, and that the arena (both after
    // the call and as the handler saw it) equals `expected`.
    template <typename Call>
    void expect(Call call, errno_t status, const char *rule, const std::vector<Elem> &expected)
    {
        Recorder::calls.clear();
        EXPECT_EQ(call(), status);
        EXPECT_EQ(arena.cells, expected);
        if (status == MEM_OK) {
            EXPECT_TRUE(Recorder::calls.empty());
            return;
        }
        ASSERT_EQ(Recorder::calls.size(), 1u);
        const HandlerCall &c = Recorder::calls.front();
        EXPECT_EQ(c.msg, std::string(W::name) + ": " + rule);
        EXPECT_EQ(c.ptr, nullptr);
        EXPECT_EQ(c.error, status);
        const uint8_t *e = reinterpret_cast<const uint8_t *>(expected.data());
        EXPECT_EQ(c.arena_bytes, std::vector<uint8_t>(e, e + expected.size() * sizeof(Elem)))
            << "the handler must see the destination already cleared (or filled)";
    }

    // The arena with `n` elements from `dest` set to `value`.
    std::vector<Elem> filled(const Elem *dest, size_t n, Elem value = Elem{0})
    {
        std::vector<Elem> model = arena.cells;
        std::fill_n(model.begin() + (dest - arena.cells.data()), n, value);
        return model;
    }

    // The arena after a copy through a temporary buffer.
    std::vector<Elem> copied(const Elem *dest, const Elem *src, size_t n)
    {
        std::vector<Elem> model = arena.cells;
        std::vector<Elem> tmp(src, src + n);
        std::copy(tmp.begin(), tmp.end(), model.begin() + (dest - arena.cells.data()));
        return model;
    }

private:
    constraint_handler_t previous_ = nullptr;
};

template <typename W>
class CheckedCopy : public CheckedCall<W> {
protected:
    using Elem = typename W::Elem;

    void expect_call(Elem *dest, rsize_t dmax, const Elem *src, rsize_t smax, errno_t status,
                     const char *rule, const std::vector<Elem> &expected)
    {
        this->expect([&] { return W::copy(dest, dmax, src, smax); }, status, rule, expected);
    }

    // A call whose ranges overlap: a copy clears and refuses it, a move carries it out.
    void expect_overlapping(Elem *dest, rsize_t dmax, const Elem *src, rsize_t smax)
    {
        if (W::refuses_overlap)
            expect_call(dest, dmax, src, smax, MEM_EOVERLAP, "overlap undefined",
                        this->filled(dest, dmax));
        else
            expect_call(dest, dmax, src, smax, MEM_OK, nullptr, this->copied(dest, src, smax));
    }
};

TYPED_TEST_SUITE(CheckedCopy, CheckedCopiesAndMoves, NamedType);

// Each broken rule, alone and together with later ones: the first broken rule decides. The
// overlap rows are refused by a copy and carried out by a move.
// Offsets are in elements into the arena; -1 stands for a null pointer.
struct RuleCase {
    const char *what;
    long dest;
    rsize_t dmax;
    long src;
    rsize_t smax;
    errno_t status;
    const char *rule;
    bool clears; // all dmax elements of dest become 0 before the handler runs
};

constexpr long kNull = -1;
constexpr long kDest = 200;
constexpr long kSrc = 20; // disjoint from every destination below

TYPED_TEST(CheckedCopy, RuleTable)
{
    const rsize_t limit = TypeParam::limit;
    const RuleCase cases[] = {
        {"dest null", kNull, 8, kSrc, 4, MEM_ENULLPTR, "dest is NULL", false},
        {"dest and src null", kNull, 8, kNull, 4, MEM_ENULLPTR, "dest is NULL", false},
        {"dest null, dmax 0", kNull, 0, kSrc, 0, MEM_ENULLPTR, "dest is NULL", false},
        {"dmax 0", kDest, 0, kSrc, 4, MEM_EZEROLEN, "dmax is 0", false},
        {"dmax 0 and smax 0", kDest, 0, kSrc, 0, MEM_EZEROLEN, "dmax is 0", false},
        {"dmax 0, src null", kDest, 0, kNull, 4, MEM_EZEROLEN, "dmax is 0", false},
        {"dmax above limit", kDest, limit + 1, kSrc, 4, MEM_EBOUNDS, "dmax exceeds max", false},
        {"dmax largest", kDest, kMaxRsize, kSrc, 4, MEM_EBOUNDS, "dmax exceeds max", false},
        {"dmax above limit, smax 0, src null", kDest, limit + 1, kNull, 0, MEM_EBOUNDS,
         "dmax exceeds max", false},
        {"smax 0", kDest, 8, kSrc, 0, MEM_EZEROLEN, "smax is 0", true},
        {"smax 0, src null", kDest, 8, kNull, 0, MEM_EZEROLEN, "smax is 0", true},
        {"smax 0, overlap", kDest, 8, kDest + 1, 0, MEM_EZEROLEN, "smax is 0", true},
        {"smax dmax+1", kDest, 8, kSrc, 9, MEM_EBOUNDS, "smax exceeds dmax", true},
        {"smax largest", kDest, 8, kSrc, kMaxRsize, MEM_EBOUNDS, "smax exceeds dmax", true},
        {"smax above dmax, src null", kDest, 8, kNull, 9, MEM_EBOUNDS, "smax exceeds dmax", true},
        {"src null", kDest, 8, kNull, 4, MEM_ENULLPTR, "src is NULL", true},
        {"dest just above src", kDest, 8, kDest - 3, 4, MEM_EOVERLAP, "overlap undefined", true},
        {"src inside capacity", kDest, 8, kDest + 7, 4, MEM_EOVERLAP, "overlap undefined", true},
        {"src beyond smax, inside dmax", kDest, 100, kDest + 50, 10, MEM_EOVERLAP,
         "overlap undefined", true},
    };
    for (const RuleCase &c : cases) {
        SCOPED_TRACE(c.what);
        auto *dest = c.dest == kNull ? nullptr : this->arena.at(c.dest);
        auto *src = c.src == kNull ? nullptr : this->arena.at(c.src);
        if (kZeroCopySucceeds && c.smax == 0) {
            this->expect_call(dest, c.dmax, src, 0, MEM_OK, nullptr, this->arena.cells);
            continue;
        }
        if (c.status == MEM_EOVERLAP) {
            this->expect_overlapping(dest, c.dmax, src, c.smax);
            continue;
        }
        const auto expected = c.clears ? this->filled(dest, c.dmax) : this->arena.cells;
        this->expect_call(dest, c.dmax, src, c.smax, c.status, c.rule, expected);
    }
}

// Every source offset from below the destination to beyond its capacity: the source counts
// smax elements, the destination its whole capacity of dmax. A move is exact at every offset,
// in both directions.
TYPED_TEST(CheckedCopy, OverlapBoundariesInBothDirections)
{
    constexpr long dmax = 12;
    for (long smax = 1; smax <= dmax; ++smax) {
        for (long k = -smax - 2; k <= dmax + 2; ++k) {
            SCOPED_TRACE("smax " + std::to_string(smax) + ", src = dest + " + std::to_string(k));
            auto *dest = this->arena.at(kDest);
            auto *src = this->arena.at(kDest + k);
            const bool overlap = (k < 0 && -k < smax) || (k > 0 && k < dmax);
            if (overlap)
                this->expect_overlapping(dest, dmax, src, smax);
            else
                this->expect_call(dest, dmax, src, smax, MEM_OK, nullptr,
                                  this->copied(dest, src, smax));
        }
    }
}

// On success exactly smax elements are written; the rest of the capacity keeps its contents.
TYPED_TEST(CheckedCopy, CopiesSmaxAndKeepsTheRest)
{
    auto *dest = this->arena.at(kDest);
    auto *src = this->arena.at(kSrc);
    for (rsize_t smax : {rsize_t{1}, rsize_t{5}, rsize_t{63}, rsize_t{64}}) {
        SCOPED_TRACE(smax);
        this->expect_call(dest, 64, src, smax, MEM_OK, nullptr, this->copied(dest, src, smax));
    }
}

TYPED_TEST(CheckedCopy, DestEqualToSrcLeavesMemoryUnchanged)
{
    auto *p = this->arena.at(kDest);
    this->expect_call(p, 16, p, 16, MEM_OK, nullptr, this->arena.cells);
}

// Long copies and moves between ranges apart, at every length where a kernel changes its path
// and one element either side (the kernels' own thresholds), dest at offsets across a cache
// line, the source above and below. Only smax elements change.
TYPED_TEST(CheckedCopy, LongCopiesEqualTheSource)
{
    using Elem = typename TestFixture::Elem;
    std::vector<size_t> lens;
    for (size_t bytes : checked_mem::detail::kPathBoundaries)
        for (size_t d : {size_t{0}, size_t{1}, size_t{2}})
            if (bytes / sizeof(Elem) + d > 1)
                lens.push_back(bytes / sizeof(Elem) + d - 1);
    const size_t longest = *std::max_element(lens.begin(), lens.end());
    constexpr size_t kGap = 100;
    const size_t kCells = 2 * longest + 3 * kGap;
    std::vector<Elem> cells(kCells);
    for (size_t i = 0; i < kCells; ++i)
        cells[i] = static_cast<Elem>(0x9E3779B9u * (i + 1));
    const size_t line = (64 - reinterpret_cast<uintptr_t>(cells.data()) % 64) % 64 / sizeof(Elem);
    for (size_t len : lens)
        for (size_t off : {0, 1, 3, 8, 15})
            for (bool src_above : {true, false}) {
                const size_t lower = line + off, upper = lower + len + kGap;
                const size_t d = src_above ? lower : upper, s = src_above ? upper : lower;
                std::vector<Elem> actual = cells, expected = cells;
                std::copy_n(cells.begin() + s, len, expected.begin() + d);
                ASSERT_EQ(TypeParam::copy(actual.data() + d, len, actual.data() + s, len), MEM_OK);
                ASSERT_EQ(actual, expected)
                    << "len " << len << ", dest +" << d << ", src +" << s;
            }
    EXPECT_TRUE(Recorder::calls.empty());
}

// A dmax exactly at the limit is accepted, and only smax elements are touched. The source lies
// below the destination, since one above it within the claimed capacity would overlap.
TYPED_TEST(CheckedCopy, DmaxAtTheLimitIsAccepted)
{
    auto *dest = this->arena.at(kDest);
    auto *src = this->arena.at(kSrc);
    this->expect_call(dest, TypeParam::limit, src, 7, MEM_OK, nullptr, this->copied(dest, src, 7));
}

// The fills' three rules. Zero lengths are valid: n of 0 writes nothing, even with dmax 0.
template <typename W>
class CheckedFill : public CheckedCall<W> {
protected:
    using Elem = typename W::Elem;
    // Every byte differs, so a fill shows each element's byte order too.
    static constexpr Elem kValue = static_cast<Elem>(0xA5C3E1F7u);

    void expect_call(Elem *dest, rsize_t dmax, rsize_t n, errno_t status, const char *rule,
                     const std::vector<Elem> &expected)
    {
        this->expect([&] { return W::fill(dest, dmax, kValue, n); }, status, rule, expected);
    }
};

TYPED_TEST_SUITE(CheckedFill, CheckedFills, NamedType);

struct FillCase {
    const char *what;
    bool dest_null;
    rsize_t dmax;
    rsize_t n;
    errno_t status;
    const char *rule;      // null on success
    rsize_t filled;        // elements from dest set to the value, before any handler runs
};

TYPED_TEST(CheckedFill, RuleTable)
{
    const rsize_t limit = TypeParam::limit;
    const FillCase cases[] = {
        {"dest null", true, 8, 4, MEM_ENULLPTR, "dest is NULL", 0},
        {"dest null, n 0", true, 8, 0, MEM_ENULLPTR, "dest is NULL", 0},
        {"dest null, dmax above limit", true, limit + 1, 4, MEM_ENULLPTR, "dest is NULL", 0},
        {"dmax above limit", false, limit + 1, 4, MEM_EBOUNDS, "dmax exceeds max", 0},
        {"dmax above limit, n 0", false, limit + 1, 0, MEM_EBOUNDS, "dmax exceeds max", 0},
        {"dmax largest, n largest", false, kMaxRsize, kMaxRsize, MEM_EBOUNDS,
         "dmax exceeds max", 0},
        {"n dmax+1", false, 8, 9, MEM_EBOUNDS, "n exceeds dmax", 8},
        {"n largest", false, 8, kMaxRsize, MEM_EBOUNDS, "n exceeds dmax", 8},
        {"dmax 0, n 1", false, 0, 1, MEM_EBOUNDS, "n exceeds dmax", 0},
        {"n 0", false, 8, 0, MEM_OK, nullptr, 0},
        {"dmax 0, n 0", false, 0, 0, MEM_OK, nullptr, 0},
        {"dmax at limit, n 0", false, limit, 0, MEM_OK, nullptr, 0},
        {"n 1", false, 8, 1, MEM_OK, nullptr, 1},
        {"n below dmax", false, 64, 37, MEM_OK, nullptr, 37},
        {"n dmax", false, 64, 64, MEM_OK, nullptr, 64},
        {"dmax at limit", false, limit, 7, MEM_OK, nullptr, 7},
    };
    for (const FillCase &c : cases) {
        SCOPED_TRACE(c.what);
        auto *dest = c.dest_null ? nullptr : this->arena.at(kDest);
        const auto expected =
            c.dest_null ? this->arena.cells : this->filled(dest, c.filled, this->kValue);
        this->expect_call(dest, c.dmax, c.n, c.status, c.rule, expected);
    }
}

// The wipes' three rules: a broken one writes nothing; otherwise all dmax elements become 0.
template <typename W>
class CheckedZero : public CheckedCall<W> {};

TYPED_TEST_SUITE(CheckedZero, CheckedZeros, NamedType);

TYPED_TEST(CheckedZero, RuleTable)
{
    const rsize_t limit = TypeParam::limit;
    const FillCase cases[] = {
        // n is unused: a wipe's length is its capacity.
        {"dest null", true, 8, 0, MEM_ENULLPTR, "dest is NULL", 0},
        {"dest null, dmax 0", true, 0, 0, MEM_ENULLPTR, "dest is NULL", 0},
        {"dest null, dmax above limit", true, limit + 1, 0, MEM_ENULLPTR, "dest is NULL", 0},
        {"dmax 0", false, 0, 0, MEM_EZEROLEN, "dmax is 0", 0},
        {"dmax above limit", false, limit + 1, 0, MEM_EBOUNDS, "dmax exceeds max", 0},
        {"dmax largest", false, kMaxRsize, 0, MEM_EBOUNDS, "dmax exceeds max", 0},
        {"dmax 1", false, 1, 0, MEM_OK, nullptr, 1},
        {"dmax 37", false, 37, 0, MEM_OK, nullptr, 37},
        {"dmax 300", false, 300, 0, MEM_OK, nullptr, 300},
    };
    for (const FillCase &c : cases) {
        SCOPED_TRACE(c.what);
        auto *dest = c.dest_null ? nullptr : this->arena.at(kDest);
        const auto expected = c.dest_null ? this->arena.cells : this->filled(dest, c.filled);
        this->expect([&] { return TypeParam::zero(dest, c.dmax); }, c.status, c.rule, expected);
    }
}

// The compares' rules: the pointers first, then the zero lengths, then the bounds. Nothing in
// memory changes, and on a broken rule *diff is -1, never "equal".
template <typename W>
class CheckedCompare : public CheckedCall<W> {
protected:
    using Elem = typename W::Elem;

    // Runs one compare; *diff starts at a value no compare gives.
    void expect_call(const Elem *dest, rsize_t dmax, const Elem *src, rsize_t smax,
                     bool diff_null, errno_t status, const char *rule, int expected_diff)
    {
        int diff = 7;
        this->expect(
            [&] { return W::compare(dest, dmax, src, smax, diff_null ? nullptr : &diff); },
            status, rule, this->arena.cells);
        EXPECT_EQ(diff, diff_null ? 7 : expected_diff);
    }
};

TYPED_TEST_SUITE(CheckedCompare, CheckedCompares, NamedType);

struct CompareCase {
    const char *what;
    long dest;
    rsize_t dmax;
    long src;
    rsize_t smax;
    bool diff_null;
    errno_t status;
    const char *rule;
};

TYPED_TEST(CheckedCompare, RuleTable)
{
    const rsize_t limit = TypeParam::limit;
    const CompareCase cases[] = {
        {"dest null", kNull, 8, kSrc, 4, false, MEM_ENULLPTR, "dest is NULL"},
        {"every pointer null", kNull, 8, kNull, 4, true, MEM_ENULLPTR, "dest is NULL"},
        {"dest null, lengths 0", kNull, 0, kSrc, 0, false, MEM_ENULLPTR, "dest is NULL"},
        {"src null", kDest, 8, kNull, 4, false, MEM_ENULLPTR, "src is NULL"},
        {"src and diff null", kDest, 8, kNull, 4, true, MEM_ENULLPTR, "src is NULL"},
        {"src null, dmax above limit", kDest, limit + 1, kNull, 4, false, MEM_ENULLPTR,
         "src is NULL"},
        {"diff null", kDest, 8, kSrc, 4, true, MEM_ENULLPTR, "diff is NULL"},
        {"diff null, dmax 0", kDest, 0, kSrc, 4, true, MEM_ENULLPTR, "diff is NULL"},
        {"dmax 0", kDest, 0, kSrc, 4, false, MEM_EZEROLEN, "dmax is 0"},
        {"dmax 0 and smax 0", kDest, 0, kSrc, 0, false, MEM_EZEROLEN, "dmax is 0"},
        {"smax 0", kDest, 8, kSrc, 0, false, MEM_EZEROLEN, "smax is 0"},
        {"smax 0, dmax above limit", kDest, limit + 1, kSrc, 0, false, MEM_EZEROLEN,
         "smax is 0"},
        {"dmax above limit", kDest, limit + 1, kSrc, 4, false, MEM_EBOUNDS, "dmax exceeds max"},
        {"dmax largest, smax largest", kDest, kMaxRsize, kSrc, kMaxRsize, false, MEM_EBOUNDS,
         "dmax exceeds max"},
        {"smax dmax+1", kDest, 8, kSrc, 9, false, MEM_EBOUNDS, "smax exceeds dmax"},
        {"smax largest", kDest, 8, kSrc, kMaxRsize, false, MEM_EBOUNDS, "smax exceeds dmax"},
        {"dmax at limit", kDest, limit, kSrc, 4, false, MEM_OK, nullptr},
        {"same range", kDest, 8, kDest, 8, false, MEM_OK, nullptr},
        {"overlapping ranges", kDest, 8, kDest + 1, 8, false, MEM_OK, nullptr},
    };
    for (const CompareCase &c : cases) {
        SCOPED_TRACE(c.what);
        const auto *dest = c.dest == kNull ? nullptr : this->arena.at(c.dest);
        const auto *src = c.src == kNull ? nullptr : this->arena.at(c.src);
        int expected_diff = -1;
        if (c.status == MEM_OK) {
            // The arena's elements are all different and odd, so only a range with itself
            // is equal; otherwise the model decides.
            expected_diff = 0;
            for (rsize_t i = 0; i < c.smax && expected_diff == 0; ++i)
                if (dest[i] != src[i])
                    expected_diff = dest[i] < src[i] ? -1 : 1;
        }
        this->expect_call(dest, c.dmax, src, c.smax, c.diff_null, c.status, c.rule,
                          expected_diff);
    }
}

// The first differing element decides, compared as an unsigned value of the element's width:
// later differences the other way, a top bit set (a signed compare would invert it), and, for
// the wide elements, a larger high byte over a smaller low byte (a compare byte by byte in
// little-endian memory would invert it). Every length up to 40 and every position.
TYPED_TEST(CheckedCompare, FirstDifferenceDecidesAsUnsignedElements)
{
    using Elem = typename TestFixture::Elem;
    constexpr Elem kTop = static_cast<Elem>(Elem{1} << (8 * sizeof(Elem) - 1));
    struct Pair {
        Elem smaller, larger;
    };
    const Pair pairs[] = {
        {1, 2},
        {static_cast<Elem>(kTop - 1), kTop},
        {0, static_cast<Elem>(~Elem{0})},
        {static_cast<Elem>(sizeof(Elem) == 1 ? 0x0F : 0xFF),
         static_cast<Elem>(sizeof(Elem) == 1 ? 0xF0 : 0x100)},
    };
    for (size_t n = 1; n <= 40; ++n)
        for (size_t at = 0; at < n; ++at)
            for (const Pair &p : pairs)
                for (bool dest_larger : {false, true}) {
                    std::vector<Elem> a(n, Elem{0x33}), b(n, Elem{0x33});
                    a[at] = dest_larger ? p.larger : p.smaller;
                    b[at] = dest_larger ? p.smaller : p.larger;
                    if (at + 1 < n) { // a later difference the other way
                        a[n - 1] = dest_larger ? 0 : static_cast<Elem>(~Elem{0});
                        b[n - 1] = dest_larger ? static_cast<Elem>(~Elem{0}) : 0;
                    }
                    int diff = 7;
                    ASSERT_EQ(TypeParam::compare(a.data(), n, b.data(), n, &diff), MEM_OK);
                    ASSERT_EQ(diff, dest_larger ? 1 : -1)
                        << "n " << n << ", difference at " << at << ", pair " << +p.smaller
                        << " / " << +p.larger;
                    ASSERT_EQ(TypeParam::compare(a.data(), n, a.data(), n, &diff), MEM_OK);
                    ASSERT_EQ(diff, 0);
                }
    EXPECT_TRUE(Recorder::calls.empty());
}

// memset_s keeps the standard's int value and stores it as unsigned char.
TEST(MemsetS, StoresTheValueAsUnsignedChar)
{
    unsigned char buf[6] = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ(memset_s(buf, sizeof buf, 0x1A5, 3), MEM_OK);
    EXPECT_EQ(memset_s(buf + 3, 3, -1, 2), MEM_OK);
    const unsigned char expected[6] = {0xA5, 0xA5, 0xA5, 0xFF, 0xFF, 6};
    EXPECT_EQ(0, memcmp(buf, expected, sizeof buf));
}

} // namespace

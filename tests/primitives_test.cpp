// The primitives against plain reference models, over every small offset pair and length in
// both directions, so that every alignment residue of dest, src and their ends is reached.

#include "widths.h"

#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

#ifdef CHECKED_MEM_TEST_LEVEL
// This build's library holds the kernels of one x86-64 level only; skip if this CPU lacks it.
bool cpu_has_level(const char *level)
{
    __builtin_cpu_init();
    const std::string l = level;
    if (l == "x86-64-v4")
        return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
               __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vl") &&
               cpu_has_level("x86-64-v3");
    if (l == "x86-64-v3")
        return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2") &&
               __builtin_cpu_supports("fma");
    return true;
}

class LevelCheck : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (!cpu_has_level(CHECKED_MEM_TEST_LEVEL))
            GTEST_SKIP() << "this CPU lacks " << CHECKED_MEM_TEST_LEVEL;
    }
};

const auto *const level_check = ::testing::AddGlobalTestEnvironment(new LevelCheck);
#endif

constexpr size_t kArena = 96;
constexpr size_t kMaxOffset = 24;
constexpr size_t kMaxLen = 48;

// A word-aligned arena with distinct non-zero bytes.
struct ByteArena {
    alignas(16) uint8_t bytes[kArena];
    ByteArena()
    {
        for (size_t i = 0; i < kArena; ++i)
            bytes[i] = static_cast<uint8_t>(i * 7 + 1);
    }
};

std::string where(size_t d, size_t s, size_t len)
{
    return "dest +" + std::to_string(d) + ", src +" + std::to_string(s) + ", len " +
           std::to_string(len);
}

TEST(MemPrimMove, EqualsCopyThroughTemporaryBuffer)
{
    for (size_t d = 0; d < kMaxOffset; ++d)
        for (size_t s = 0; s < kMaxOffset; ++s)
            for (size_t len = 0; len <= kMaxLen; ++len) {
                ByteArena actual, expected;
                uint8_t tmp[kArena];
                memcpy(tmp, expected.bytes + s, len);
                memcpy(expected.bytes + d, tmp, len);
                mem_prim_move(actual.bytes + d, actual.bytes + s, static_cast<uint32_t>(len));
                ASSERT_EQ(0, memcmp(actual.bytes, expected.bytes, kArena)) << where(d, s, len);
            }
}

TEST(MemPrimSet, EqualsPlainFill)
{
    for (uint8_t value : {uint8_t{0}, uint8_t{0x5A}, uint8_t{0xFF}})
        for (size_t d = 0; d < kMaxOffset; ++d)
            for (size_t len = 0; len <= kArena - kMaxOffset; ++len) {
                ByteArena actual, expected;
                for (size_t i = 0; i < len; ++i)
                    expected.bytes[d + i] = value;
                mem_prim_set(actual.bytes + d, static_cast<uint32_t>(len), value);
                ASSERT_EQ(0, memcmp(actual.bytes, expected.bytes, kArena))
                    << where(d, 0, len) << ", value " << int(value);
            }
}

// Lengths that run the vectorised and unrolled main loops several times, with every residue of
// their remainders nearby, at overlap distances from one element up, in both directions; and
// both sides of the vector kernels' thresholds in bytes (the end of the size classes at 256 and
// 512, the aligned loop from 2048, rep movsb from 28672) at every width, with ranges apart too.
constexpr size_t kLongLens[] = {255,  256,  257,  511,  512,  513,  1021,  1024,  1027,  1100,
                                2047, 2048, 2200, 4099, 5000, 7167, 7168,  14335, 14336, 28671,
                                28672};
constexpr long kDistances[] = {-29000, -129, -64, -33, -32, -31, -5, -4, -1, 1,
                               3,      4,    5,   31,  32,  33,  64, 129, 29000};
// dest at these element offsets past a 64-byte boundary: a cache line's start to its end.
constexpr size_t kLineOffsets[] = {0, 1, 3, 8, 15};

// The index of the first element at or after `from` that starts a 64-byte line.
template <typename Elem>
size_t line_start(const std::vector<Elem> &cells, size_t from)
{
    return from + (64 - reinterpret_cast<uintptr_t>(cells.data() + from) % 64) % 64 / sizeof(Elem);
}

template <typename Elem, typename Move, typename Set>
void check_long_runs(Move move, Set set)
{
    constexpr size_t kBase = 29000, kCells = 86800;
    for (size_t len : kLongLens) {
        for (long k : kDistances) {
            for (size_t off : kLineOffsets) {
                std::vector<Elem> actual(kCells);
                for (size_t i = 0; i < kCells; ++i)
                    actual[i] = static_cast<Elem>(0x9E3779B9u * (i + 1));
                std::vector<Elem> expected = actual;
                const size_t d = line_start(actual, kBase) + off,
                             s = static_cast<size_t>(static_cast<long>(d) + k);
                const std::vector<Elem> tmp(expected.begin() + s, expected.begin() + s + len);
                std::copy(tmp.begin(), tmp.end(), expected.begin() + d);
                move(actual.data() + d, actual.data() + s, static_cast<uint32_t>(len));
                ASSERT_EQ(actual, expected) << where(d, s, len) << " (elements)";
            }
        }
        for (size_t off : kLineOffsets) {
            std::vector<Elem> actual(kCells, Elem{1}), expected = actual;
            const size_t d = line_start(actual, kBase) + off;
            std::fill_n(expected.begin() + d, len, static_cast<Elem>(0xA5C3E1F7u));
            set(actual.data() + d, static_cast<uint32_t>(len), static_cast<Elem>(0xA5C3E1F7u));
            ASSERT_EQ(actual, expected) << "fill at +" << d << ", len " << len;
        }
    }
}

TEST(MemPrimMove, LongRunsEqualCopyThroughTemporaryBuffer)
{
    check_long_runs<uint8_t>(
        [](uint8_t *d, const uint8_t *s, uint32_t n) { mem_prim_move(d, s, n); },
        [](uint8_t *d, uint32_t n, uint8_t v) { mem_prim_set(d, n, v); });
}

// The element primitives, one traits type per width.
template <typename E, auto Move, auto Set>
struct ElementPrims {
    using Elem = E;
    static void move(Elem *d, const Elem *s, uint32_t n) { Move(d, s, n); }
    static void set(Elem *d, uint32_t n, Elem v) { Set(d, n, v); }
};

// mem_prim_move8 has no fill of its own; the byte fill stands in for it so that every width
// runs the same tests.
void set8(uint8_t *d, uint32_t n, uint8_t v)
{
    mem_prim_set(d, n, v);
}

struct Move8 : ElementPrims<uint8_t, mem_prim_move8, set8> {
    static constexpr const char *name = "width8";
};
struct Move16 : ElementPrims<uint16_t, mem_prim_move16, mem_prim_set16> {
    static constexpr const char *name = "width16";
};
struct Move32 : ElementPrims<uint32_t, mem_prim_move32, mem_prim_set32> {
    static constexpr const char *name = "width32";
};

template <typename P>
class ElementPrimitive : public ::testing::Test {
protected:
    using Elem = typename P::Elem;
    static constexpr size_t kCells = 80;

    static std::vector<Elem> arena()
    {
        std::vector<Elem> a(kCells);
        for (size_t i = 0; i < kCells; ++i)
            a[i] = static_cast<Elem>(0x9E3779B9u * (i + 1));
        return a;
    }
};

using ElementPrimitives = ::testing::Types<Move8, Move16, Move32>;
TYPED_TEST_SUITE(ElementPrimitive, ElementPrimitives, NamedType);

// Lengths up to 40 cover no block, one block and two, each with every remainder 0 to 15.
TYPED_TEST(ElementPrimitive, MoveEqualsCopyThroughTemporaryBuffer)
{
    using Elem = typename TestFixture::Elem;
    for (size_t d = 0; d < 20; ++d)
        for (size_t s = 0; s < 20; ++s)
            for (size_t len = 0; len <= 40; ++len) {
                std::vector<Elem> actual = this->arena(), expected = actual;
                const std::vector<Elem> tmp(expected.begin() + s, expected.begin() + s + len);
                std::copy(tmp.begin(), tmp.end(), expected.begin() + d);
                TypeParam::move(actual.data() + d, actual.data() + s, static_cast<uint32_t>(len));
                ASSERT_EQ(actual, expected) << where(d, s, len) << " (elements)";
            }
}

TYPED_TEST(ElementPrimitive, LongRunsEqualReference)
{
    check_long_runs<typename TestFixture::Elem>(TypeParam::move, TypeParam::set);
}

// The value's bytes all differ, so the comparison of the bytes also shows their order.
TYPED_TEST(ElementPrimitive, FillEqualsPlainFillInTheValuesByteOrder)
{
    using Elem = typename TestFixture::Elem;
    const Elem value = static_cast<Elem>(0x12345678u);
    for (size_t d = 0; d < 20; ++d)
        for (size_t len = 0; len <= 40; ++len) {
            std::vector<Elem> actual = this->arena(), expected = actual;
            uint8_t *e = reinterpret_cast<uint8_t *>(expected.data() + d);
            for (size_t i = 0; i < len; ++i)
                memcpy(e + i * sizeof(Elem), &value, sizeof(Elem));
            TypeParam::set(actual.data() + d, static_cast<uint32_t>(len), value);
            ASSERT_EQ(0, memcmp(actual.data(), expected.data(), this->kCells * sizeof(Elem)))
                << where(d, 0, len) << " (elements)";
        }
}

} // namespace

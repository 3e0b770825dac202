// The primitives against plain reference models, over every small offset pair and length in
// both directions, so that every alignment residue of dest, src and their ends is reached.

#include <checked_mem/checked_mem.h>

#include <gtest/gtest.h>

#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

namespace {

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

} // namespace

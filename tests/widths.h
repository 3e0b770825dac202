// The checked functions under test, one traits type per function.
#ifndef CHECKED_MEM_TESTS_WIDTHS_H
#define CHECKED_MEM_TESTS_WIDTHS_H

#include <checked_mem/checked_mem.h>

#include <gtest/gtest.h>

#include <stdint.h>

#include <string>

// A copy (which refuses overlapping ranges) or a move (which moves them exactly).
template <typename E, rsize_t Limit, auto Copy, bool RefusesOverlap>
struct CheckedCopyOf {
    using Elem = E;
    static constexpr rsize_t limit = Limit;
    static constexpr bool refuses_overlap = RefusesOverlap;
    static errno_t copy(Elem *dest, rsize_t dmax, const Elem *src, rsize_t smax)
    {
        return Copy(dest, dmax, src, smax);
    }
};

struct ByteCopy : CheckedCopyOf<uint8_t, MAX_MEM_BYTES, memcpy_s, true> {
    static constexpr const char *name = "memcpy_s";
};
struct Wide16Copy : CheckedCopyOf<uint16_t, MAX_MEM_ELEMS16, memcpy16_s, true> {
    static constexpr const char *name = "memcpy16_s";
};
struct Wide32Copy : CheckedCopyOf<uint32_t, MAX_MEM_ELEMS32, memcpy32_s, true> {
    static constexpr const char *name = "memcpy32_s";
};
struct ByteMove : CheckedCopyOf<uint8_t, MAX_MEM_BYTES, memmove_s, false> {
    static constexpr const char *name = "memmove_s";
};
struct Wide16Move : CheckedCopyOf<uint16_t, MAX_MEM_ELEMS16, memmove16_s, false> {
    static constexpr const char *name = "memmove16_s";
};
struct Wide32Move : CheckedCopyOf<uint32_t, MAX_MEM_ELEMS32, memmove32_s, false> {
    static constexpr const char *name = "memmove32_s";
};

// The wide-character copy and move count wchar_t elements, with the limit of wchar_t's width.
constexpr rsize_t kWcharLimit = sizeof(wchar_t) == 4 ? MAX_MEM_ELEMS32 : MAX_MEM_ELEMS16;
struct WcharCopy : CheckedCopyOf<wchar_t, kWcharLimit, wmemcpy_s, true> {
    static constexpr const char *name = "wmemcpy_s";
};
struct WcharMove : CheckedCopyOf<wchar_t, kWcharLimit, wmemmove_s, false> {
    static constexpr const char *name = "wmemmove_s";
};

using CheckedCopies = ::testing::Types<ByteCopy, Wide16Copy, Wide32Copy, WcharCopy>;
using CheckedCopiesAndMoves = ::testing::Types<ByteCopy, Wide16Copy, Wide32Copy, WcharCopy,
                                               ByteMove, Wide16Move, Wide32Move, WcharMove>;

// A fill; the byte fill takes its value as an int and stores it as unsigned char.
template <typename E, rsize_t Limit, auto Fill>
struct CheckedFillOf {
    using Elem = E;
    static constexpr rsize_t limit = Limit;
    static errno_t fill(Elem *dest, rsize_t dmax, Elem value, rsize_t n)
    {
        return Fill(dest, dmax, value, n);
    }
};

struct ByteFill : CheckedFillOf<uint8_t, MAX_MEM_BYTES, memset_s> {
    static constexpr const char *name = "memset_s";
};
struct Wide16Fill : CheckedFillOf<uint16_t, MAX_MEM_ELEMS16, memset16_s> {
    static constexpr const char *name = "memset16_s";
};
struct Wide32Fill : CheckedFillOf<uint32_t, MAX_MEM_ELEMS32, memset32_s> {
    static constexpr const char *name = "memset32_s";
};

using CheckedFills = ::testing::Types<ByteFill, Wide16Fill, Wide32Fill>;

// A wipe: all dmax elements become 0.
template <typename E, rsize_t Limit, auto Zero>
struct CheckedZeroOf {
    using Elem = E;
    static constexpr rsize_t limit = Limit;
    static errno_t zero(Elem *dest, rsize_t dmax) { return Zero(dest, dmax); }
};

struct ByteZero : CheckedZeroOf<uint8_t, MAX_MEM_BYTES, memzero_s> {
    static constexpr const char *name = "memzero_s";
};
struct Wide16Zero : CheckedZeroOf<uint16_t, MAX_MEM_ELEMS16, memzero16_s> {
    static constexpr const char *name = "memzero16_s";
};
struct Wide32Zero : CheckedZeroOf<uint32_t, MAX_MEM_ELEMS32, memzero32_s> {
    static constexpr const char *name = "memzero32_s";
};

using CheckedZeros = ::testing::Types<ByteZero, Wide16Zero, Wide32Zero>;

// A constant-time compare of smax elements; *diff is the sign of the first difference.
template <typename E, rsize_t Limit, auto Compare>
struct CheckedCompareOf {
    using Elem = E;
    static constexpr rsize_t limit = Limit;
    static errno_t compare(const Elem *dest, rsize_t dmax, const Elem *src, rsize_t smax,
                           int *diff)
    {
        return Compare(dest, dmax, src, smax, diff);
    }
};

struct ByteCompare : CheckedCompareOf<uint8_t, MAX_MEM_BYTES, memcmp_s> {
    static constexpr const char *name = "memcmp_s";
};
struct Wide16Compare : CheckedCompareOf<uint16_t, MAX_MEM_ELEMS16, memcmp16_s> {
    static constexpr const char *name = "memcmp16_s";
};
struct Wide32Compare : CheckedCompareOf<uint32_t, MAX_MEM_ELEMS32, memcmp32_s> {
    static constexpr const char *name = "memcmp32_s";
};

using CheckedCompares = ::testing::Types<ByteCompare, Wide16Compare, Wide32Compare>;

// Names each typed-test instantiation after its type's `name`.
struct NamedType {
    template <typename W>
    static std::string GetName(int)
    {
        return W::name;
    }
};

#endif // CHECKED_MEM_TESTS_WIDTHS_H

// The checked functions under test, one traits type per function.
#ifndef CHECKED_MEM_TESTS_WIDTHS_H
#define CHECKED_MEM_TESTS_WIDTHS_H

#include <checked_mem/checked_mem.h>
#ifdef CHECKED_MEM_TEST_COMPAT
#include <safe_mem_lib.h>
#endif

#include <gtest/gtest.h>

#include <stdint.h>

#include <string>

// A copy (which refuses overlapping ranges) or a move (which moves them exactly).
template <typename E, rsize_t Limit, bool RefusesOverlap>
struct CheckedCopyOf {
    using Elem = E;
    static constexpr rsize_t limit = Limit;
    static constexpr bool refuses_overlap = RefusesOverlap;
};

// The traits of copy or move fn. The call names fn as a user's code does, so that where a header
// defines a macro of that name (the compatibility headers do, for the copies and moves) the
// tests go through it.
#define CHECKED_MEM_COPY_TRAITS(Traits, fn, E, limit, refuses_overlap)                             \
    struct Traits : CheckedCopyOf<E, limit, refuses_overlap> {                                     \
        static constexpr const char *name = #fn;                                                   \
        static errno_t copy(E *dest, rsize_t dmax, const E *src, rsize_t smax)                     \
        {                                                                                          \
            return fn(dest, dmax, src, smax);                                                      \
        }                                                                                          \
    }

CHECKED_MEM_COPY_TRAITS(ByteCopy, memcpy_s, uint8_t, MAX_MEM_BYTES, true);
CHECKED_MEM_COPY_TRAITS(Wide16Copy, memcpy16_s, uint16_t, MAX_MEM_ELEMS16, true);
CHECKED_MEM_COPY_TRAITS(Wide32Copy, memcpy32_s, uint32_t, MAX_MEM_ELEMS32, true);
CHECKED_MEM_COPY_TRAITS(ByteMove, memmove_s, uint8_t, MAX_MEM_BYTES, false);
CHECKED_MEM_COPY_TRAITS(Wide16Move, memmove16_s, uint16_t, MAX_MEM_ELEMS16, false);
CHECKED_MEM_COPY_TRAITS(Wide32Move, memmove32_s, uint32_t, MAX_MEM_ELEMS32, false);

// The wide-character copy and move count wchar_t elements, with the limit of wchar_t's width.
constexpr rsize_t kWcharLimit = sizeof(wchar_t) == 4 ? MAX_MEM_ELEMS32 : MAX_MEM_ELEMS16;
CHECKED_MEM_COPY_TRAITS(WcharCopy, wmemcpy_s, wchar_t, kWcharLimit, true);
CHECKED_MEM_COPY_TRAITS(WcharMove, wmemmove_s, wchar_t, kWcharLimit, false);

// Through the compatibility headers a copy or move of zero elements succeeds before any rule is
// checked, and touches nothing; natively it is refused with MEM_EZEROLEN.
#ifdef CHECKED_MEM_TEST_COMPAT
constexpr bool kZeroCopySucceeds = true;
#else
constexpr bool kZeroCopySucceeds = false;
#endif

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

// The checked copies under test, one traits type per element width.
#ifndef CHECKED_MEM_TESTS_WIDTHS_H
#define CHECKED_MEM_TESTS_WIDTHS_H

#include <checked_mem/checked_mem.h>

#include <gtest/gtest.h>

#include <stdint.h>

#include <string>

template <typename E, rsize_t Limit, auto Copy>
struct CheckedCopyOf {
    using Elem = E;
    static constexpr rsize_t limit = Limit;
    static errno_t copy(Elem *dest, rsize_t dmax, const Elem *src, rsize_t smax)
    {
        return Copy(dest, dmax, src, smax);
    }
};

struct ByteCopy : CheckedCopyOf<uint8_t, MAX_MEM_BYTES, memcpy_s> {
    static constexpr const char *name = "memcpy_s";
};
struct Wide16Copy : CheckedCopyOf<uint16_t, MAX_MEM_ELEMS16, memcpy16_s> {
    static constexpr const char *name = "memcpy16_s";
};
struct Wide32Copy : CheckedCopyOf<uint32_t, MAX_MEM_ELEMS32, memcpy32_s> {
    static constexpr const char *name = "memcpy32_s";
};

using CheckedCopies = ::testing::Types<ByteCopy, Wide16Copy, Wide32Copy>;

// Names each typed-test instantiation after its type's `name`.
struct NamedType {
    template <typename W>
    static std::string GetName(int)
    {
        return W::name;
    }
};

#endif // CHECKED_MEM_TESTS_WIDTHS_H

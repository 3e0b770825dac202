// The checked copies under test, one traits type per element width.
#ifndef CHECKED_MEM_TESTS_WIDTHS_H
#define CHECKED_MEM_TESTS_WIDTHS_H

#include <checked_mem/checked_mem.h>

#include <gtest/gtest.h>

#include <stdint.h>

struct ByteCopy {
    using Elem = uint8_t;
    static constexpr const char *name = "memcpy_s";
    static constexpr rsize_t limit = MAX_MEM_BYTES;
    static errno_t copy(Elem *dest, rsize_t dmax, const Elem *src, rsize_t smax)
    {
        return memcpy_s(dest, dmax, src, smax);
    }
};

using CheckedCopies = ::testing::Types<ByteCopy>;

// Names each typed-test instantiation after the function it tests.
struct CopyName {
    template <typename W>
    static std::string GetName(int)
    {
        return W::name;
    }
};

#endif // CHECKED_MEM_TESTS_WIDTHS_H

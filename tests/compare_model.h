// The model of the compares, for the tests: the sign of the first differing element of a and b,
// compared as unsigned values, and 0 where none differs.
#ifndef CHECKED_MEM_TESTS_COMPARE_MODEL_H
#define CHECKED_MEM_TESTS_COMPARE_MODEL_H

#include <stddef.h>

template <typename Elem>
int compare_model(const Elem *a, const Elem *b, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
    return 0;
}

#endif

// Whether this CPU runs the code of an x86-64 level ("x86-64", "x86-64-v3", "x86-64-v4"), for
// the tests and fuzz targets built against one level's kernels alone. The features are those of
// the level that the kernels use. x86-64 only.
#ifndef CHECKED_MEM_TESTS_CPU_LEVEL_H
#define CHECKED_MEM_TESTS_CPU_LEVEL_H

#if defined(__x86_64__)
#include <string.h>

inline bool cpu_has_level(const char *level)
{
    __builtin_cpu_init();
    if (strcmp(level, "x86-64-v4") == 0)
        return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
               __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vl") &&
               cpu_has_level("x86-64-v3");
    if (strcmp(level, "x86-64-v3") == 0)
        return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2") &&
               __builtin_cpu_supports("fma");
    return true;
}
#endif

#endif

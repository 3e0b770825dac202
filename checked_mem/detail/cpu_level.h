// The x86-64 level whose kernels this processor runs: the one question the resolvers ask, and
// the one answer the tests use to skip a level's build that this processor cannot run.
// Internal: not installed.
#ifndef CHECKED_MEM_DETAIL_CPU_LEVEL_H
#define CHECKED_MEM_DETAIL_CPU_LEVEL_H

#include "platform.h"

namespace checked_mem::detail {

enum class Level { portable, v3, v4 };

#if defined(__x86_64__) && defined(__GNUC__)
// The features of each level that its kernels' code may use, as the compiler's own
// -march=x86-64-v3 / -v4 enable them. Safe in an ifunc resolver: it calls nothing that needs
// relocations or an initialised runtime.
CHECKED_MEM_INLINE Level cpu_level()
{
    __builtin_cpu_init();
#if defined(__clang__)
    // clang names no levels here; these are the features of theirs that the kernels use.
    const bool v3 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
                    __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("fma");
    const bool v4 = v3 && __builtin_cpu_supports("avx512f") &&
                    __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512dq") &&
                    __builtin_cpu_supports("avx512vl");
#else
    const bool v3 = __builtin_cpu_supports("x86-64-v3");
    const bool v4 = __builtin_cpu_supports("x86-64-v4");
#endif
    return v4 ? Level::v4 : v3 ? Level::v3 : Level::portable;
}
#else
CHECKED_MEM_INLINE Level cpu_level() { return Level::portable; }
#endif

} // namespace checked_mem::detail

#endif // CHECKED_MEM_DETAIL_CPU_LEVEL_H

// Which kernel variant a processor gets: the choice from the features that decide it, for
// processors of every kind (not only this one), and the variant the library really runs here.

#include <checked_mem/detail/cpu_level.h>
#include <checked_mem/detail/kernels.h>
#include <checked_mem/detail/thresholds.h>
#include <checked_mem/detail/vector_kernels.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

namespace cm = checked_mem::detail;
using cm::Level;
using cm::Variant;

// The string instructions only with ERMS or FSRM, and never at the portable level.
TEST(VariantChoice, FollowsTheVectorLevelAndTheStringFeatures)
{
    struct Case {
        const char *cpu;
        cm::CpuFeatures features;
        Variant expected;
    };
    const Case cases[] = {
        {"AVX-512 with ERMS or FSRM (AMD Zen 4 and 5, Intel Ice Lake)", {Level::v4, true},
         Variant::v4_erms},
        {"AVX-512 without either (a hypervisor that hides them)", {Level::v4, false},
         Variant::v4},
        {"AVX2 with ERMS (AMD Zen 3, Intel Haswell)", {Level::v3, true}, Variant::v3_erms},
        {"AVX2 without ERMS or FSRM (AMD Zen 2)", {Level::v3, false}, Variant::v3},
        {"no AVX2, with ERMS", {Level::portable, true}, Variant::portable},
        {"no AVX2, without", {Level::portable, false}, Variant::portable},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(cm::variant_for(c.features), c.expected) << c.cpu;
        EXPECT_EQ(cm::level_of(c.expected), c.features.level) << c.cpu;
    }
}

// The library reports the variant that the resolvers choose for this processor (or, without
// dispatch, the one it was built as), by name.
TEST(VariantChoice, LibraryRunsTheVariantChosenForThisProcessor)
{
#if CHECKED_MEM_USE_DISPATCH
    EXPECT_STREQ(cm::kernels_in_use(), cm::variant_name(cm::variant_for(cm::cpu_features())));
#else
    EXPECT_STREQ(cm::kernels_in_use(), cm::variant_name(cm::kBuiltVariant));
#endif
}

// x86-64-v3's long fills run the vector loop while they fit in the last-level cache, and rep
// stosq from its size; with no size known, from the length of x86-64-v4's.
TEST(VariantChoice, RepStosOfX86_64V3StartsWhereTheLastLevelCacheEnds)
{
    struct Case {
        const char *cpu;
        size_t last_level_cache, expected;
    };
    const Case cases[] = {
        {"32 MiB L3 (AMD Zen 3, Zen 5)", size_t{32} << 20, size_t{32} << 20},
        {"6 MiB L3", size_t{6} << 20, size_t{6} << 20},
        {"no cache described (a hypervisor that hides them)", 0, cm::kRepStosFrom},
    };
    for (const Case &c : cases)
        EXPECT_EQ(cm::v3_rep_stos_from(c.last_level_cache), c.expected) << c.cpu;
}

#if CHECKED_MEM_HAVE_REP_STRINGS
// The library sized its fills to this processor's cache as it loaded.
TEST(VariantChoice, LibraryRunsTheFillThresholdOfThisProcessorsCache)
{
    EXPECT_EQ(cm::v3_rep_stos_from_in_use, cm::v3_rep_stos_from(cm::cpu_last_level_cache()));
}
#endif

#if defined(__linux__) && defined(__x86_64__)
// The cache that cpuid describes is the one Linux reports for the first processor (from the
// same leaves): the highest level of data or unified cache in sysfs. (glibc's
// sysconf(_SC_LEVEL3_CACHE_SIZE) can report a whole package's L3 instead, 256 MiB on an AMD
// EPYC whose cores each reach 32 MiB.)
TEST(VariantChoice, LastLevelCacheIsTheOneLinuxReports)
{
    int highest = 0;
    size_t bytes = 0;
    for (int index = 0;; ++index) {
        const std::string dir =
            "/sys/devices/system/cpu/cpu0/cache/index" + std::to_string(index) + "/";
        std::ifstream level_file(dir + "level"), type_file(dir + "type"), size_file(dir + "size");
        int level = 0;
        std::string type, size;
        if (!(level_file >> level) || !(type_file >> type) || !(size_file >> size))
            break;
        if (type == "Instruction" || level <= highest)
            continue;
        ASSERT_EQ(size.back(), 'K') << dir << "size: " << size;
        highest = level;
        bytes = std::stoul(size) * 1024;
    }
    if (bytes == 0)
        GTEST_SKIP() << "Linux describes no cache of the first processor";
    EXPECT_EQ(cm::cpu_last_level_cache(), bytes);
}
#endif

} // namespace

// Which kernel variant a processor gets: the choice from the features that decide it, for
// processors of every kind (not only this one), and the variant the library really runs here.

#include <checked_mem/detail/cpu_level.h>
#include <checked_mem/detail/kernels.h>
#include <checked_mem/detail/thresholds.h>
#include <checked_mem/detail/vector_kernels.h>

#include <gtest/gtest.h>

#include <fstream>
#include <initializer_list>
#include <iterator>
#include <set>
#include <sstream>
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

// The level is the highest the processor runs, and the string instructions need only one of
// ERMS and FSRM: the choice from cpuid's answers, for processors of every kind.
TEST(VariantChoice, FeaturesFromTheProcessorsAnswers)
{
    struct LevelCase {
        bool v3, v4;
        Level expected;
    };
    const LevelCase levels[] = {
        {true, true, Level::v4},
        {true, false, Level::v3},
        {false, false, Level::portable},
    };
    for (const LevelCase &c : levels)
        EXPECT_EQ(cm::level_from(c.v3, c.v4), c.expected) << "v3 " << c.v3 << ", v4 " << c.v4;

    constexpr unsigned kErms = 1u << 9, kFsrm = 1u << 4; // cpuid leaf 7: ebx, edx
    struct ErmsCase {
        const char *cpu;
        unsigned ebx, edx;
        bool expected;
    };
    const ErmsCase erms[] = {
        {"ERMS and FSRM (AMD Zen 3 and later, Intel Ice Lake)", kErms, kFsrm, true},
        {"ERMS alone (Intel Haswell to Skylake)", kErms, 0, true},
        {"FSRM alone (a hypervisor that hides ERMS)", 0, kFsrm, true},
        {"neither (AMD Zen 2), every other bit set", ~kErms, ~kFsrm, false},
    };
    for (const ErmsCase &c : erms)
        EXPECT_EQ(cm::erms_from_cpuid(c.ebx, c.edx), c.expected) << c.cpu;
}

#if defined(__linux__) && defined(__x86_64__)
// The features the resolvers read are those Linux reports for the first processor in
// /proc/cpuinfo (from its own cpuid): x86-64-v4 where it lists AVX-512 F, BW, CD, DQ and VL
// with everything of x86-64-v3, and the string instructions where it lists erms or fsrm.
TEST(VariantChoice, FeaturesAreTheOnesLinuxReports)
{
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string line;
    while (std::getline(cpuinfo, line) && line.rfind("flags", 0) != 0) {
    }
    if (line.rfind("flags", 0) != 0)
        GTEST_SKIP() << "/proc/cpuinfo lists no flags";
    std::istringstream words(line.substr(line.find(':') + 1));
    std::set<std::string> flags{std::istream_iterator<std::string>(words), {}};
    const auto all = [&](std::initializer_list<const char *> names) {
        for (const char *name : names)
            if (flags.count(name) == 0)
                return false;
        return true;
    };
    const bool v3 = all({"cx16", "lahf_lm", "popcnt", "pni", "sse4_1", "sse4_2", "ssse3", "avx",
                         "avx2", "bmi1", "bmi2", "f16c", "fma", "abm", "movbe", "xsave"});
    const bool v4 = v3 && all({"avx512f", "avx512bw", "avx512cd", "avx512dq", "avx512vl"});
    const Level expected = v4 ? Level::v4 : v3 ? Level::v3 : Level::portable;
    EXPECT_EQ(cm::cpu_level(), expected) << line;
#if defined(CHECKED_MEM_HAVE_REP_STRINGS)
    EXPECT_EQ(cm::cpu_erms(), all({"erms"}) || all({"fsrm"})) << line;
#else
    EXPECT_FALSE(cm::cpu_erms()) << "a build without string instructions asks nothing";
#endif
}
#endif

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

// Which kernel variant a processor gets: the choice from the features that decide it, for
// processors of every kind (not only this one), and the variant the library really runs here.

#include <checked_mem/detail/cpu_level.h>
#include <checked_mem/detail/kernels.h>

#include <gtest/gtest.h>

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

} // namespace

// A test program built against one kernel variant (CHECKED_MEM_TEST_VARIANT: a name of
// checked_mem::detail::Variant) skips itself where this processor cannot run that variant's
// level, by the resolvers' own answer. The string instructions of the _erms variants run on
// every x86-64 processor (only their speed differs), so those variants are tested everywhere.
#ifndef CHECKED_MEM_TESTS_LEVEL_CHECK_H
#define CHECKED_MEM_TESTS_LEVEL_CHECK_H

#include <checked_mem/detail/cpu_level.h>

#include <gtest/gtest.h>

#ifdef CHECKED_MEM_TEST_VARIANT
namespace {
class LevelCheck : public ::testing::Environment {
public:
    void SetUp() override
    {
        namespace cm = checked_mem::detail;
        if (cm::cpu_level() < cm::level_of(cm::Variant::CHECKED_MEM_TEST_VARIANT))
            GTEST_SKIP() << "this CPU cannot run the kernel level of this build";
    }
};
const auto *const level_check = ::testing::AddGlobalTestEnvironment(new LevelCheck);
} // namespace
#endif

#endif // CHECKED_MEM_TESTS_LEVEL_CHECK_H

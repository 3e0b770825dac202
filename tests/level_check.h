// A test program built against one kernel level (CHECKED_MEM_TEST_LEVEL: portable, v3 or v4)
// skips itself where this processor cannot run that level, by the resolvers' own answer.
#ifndef CHECKED_MEM_TESTS_LEVEL_CHECK_H
#define CHECKED_MEM_TESTS_LEVEL_CHECK_H

#include <checked_mem/detail/cpu_level.h>

#include <gtest/gtest.h>

#ifdef CHECKED_MEM_TEST_LEVEL
namespace {
class LevelCheck : public ::testing::Environment {
public:
    void SetUp() override
    {
        using checked_mem::detail::Level;
        if (checked_mem::detail::cpu_level() < Level::CHECKED_MEM_TEST_LEVEL)
            GTEST_SKIP() << "this CPU cannot run the kernel level of this build";
    }
};
const auto *const level_check = ::testing::AddGlobalTestEnvironment(new LevelCheck);
} // namespace
#endif

#endif // CHECKED_MEM_TESTS_LEVEL_CHECK_H

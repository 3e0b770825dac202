// abort_handler_s ends the process with one line on standard error, for a broken rule of every
// kind of checked function.

#include <checked_mem/checked_mem.h>

#include <gtest/gtest.h>

#include <signal.h>

#include <string>

// Under an emulator (qemu-user), a death test's child cannot start the test program anew (the
// build machine does not run the target's programs by itself), so it forks only; and qemu
// writes one line of its own after the abort, which may follow the handler's line.
#ifdef CHECKED_MEM_TEST_EMULATED
#define DEATH_TEST_STYLE "fast"
#define EMULATOR_LINE "(qemu: uncaught target signal 6 \\(Aborted\\) - core dumped\n)?"
#else
#define DEATH_TEST_STYLE "threadsafe"
#define EMULATOR_LINE ""
#endif

namespace {

struct Broken {
    const char *what;
    void (*call)();
    const char *line; // the whole of standard error, as a regular expression
};

uint8_t bytes[8];
uint16_t halves[8];
uint32_t words[8];

const Broken kBroken[] = {
    {"copy", [] { (void)memcpy_s(bytes, 8, bytes + 1, 4); },
     "^abort_handler_s: memcpy_s: overlap undefined \\(status 404\\)\n" EMULATOR_LINE "$"},
    {"move", [] { (void)memmove16_s(halves, 0, halves, 4); },
     "^abort_handler_s: memmove16_s: dmax is 0 \\(status 401\\)\n" EMULATOR_LINE "$"},
    {"fill", [] { (void)memset32_s(words, 8, 7, 9); },
     "^abort_handler_s: memset32_s: n exceeds dmax \\(status 403\\)\n" EMULATOR_LINE "$"},
};

TEST(AbortHandlerDeathTest, WritesOneLineAndAborts)
{
    GTEST_FLAG_SET(death_test_style, DEATH_TEST_STYLE);
    for (const Broken &b : kBroken) {
        SCOPED_TRACE(b.what);
        EXPECT_EXIT(
            {
                set_mem_constraint_handler_s(abort_handler_s);
                b.call();
            },
            ::testing::KilledBySignal(SIGABRT), b.line);
    }
}

// However long the message, the line keeps its status and its line feed and stays in its
// buffer; a null message is named, not dereferenced.
TEST(AbortHandlerDeathTest, LongAndNullMessages)
{
    const std::string long_msg(5000, 'x');
    EXPECT_EXIT(abort_handler_s(long_msg.c_str(), nullptr, -2147483647 - 1),
                ::testing::KilledBySignal(SIGABRT),
                "^abort_handler_s: x{400,} \\(status -2147483648\\)\n" EMULATOR_LINE "$");
    EXPECT_EXIT(abort_handler_s(nullptr, nullptr, 0), ::testing::KilledBySignal(SIGABRT),
                "^abort_handler_s: \\(null\\) \\(status 0\\)\n" EMULATOR_LINE "$");
}

} // namespace

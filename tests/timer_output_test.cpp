// The timer programs run as programs: their whole standard output, byte for byte in shape.

#include <gtest/gtest.h>

#include <stdio.h>
#include <sys/wait.h>

#include <cmath>
#include <regex>
#include <string>
#include <vector>

namespace {

struct Timer {
    const char *name;
    const char *path;
    // One timing line; groups: count, size, first seconds, second seconds, then the rest.
    const char *line;
    uint32_t size_factor; // the second column is this times the driver's size
};

std::string run(const char *path, int *status)
{
    FILE *p = popen(path, "r");
    if (p == nullptr)
        return {};
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    *status = pclose(p);
    return out;
}

// A figure printed as whole ticks of a 1 MHz clock.
bool whole_ticks(double seconds)
{
    const double ticks = seconds * 1e6;
    return std::fabs(ticks - std::round(ticks)) < 1e-3;
}

// Shown in test names instead of the object's bytes.
void PrintTo(const Timer &t, std::ostream *os)
{
    *os << t.name;
}

class TimerOutput : public ::testing::TestWithParam<Timer> {};

TEST_P(TimerOutput, WholeOutputHasTheFixedShape)
{
    const Timer &t = GetParam();
    int status = -1;
    const std::string out = run(t.path, &status);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "exit status " << status;

    // Three passes, each opened by two line feeds and holding eight lines; every line ends in
    // a line feed, so nothing follows the last one.
    const std::regex line(t.line);
    size_t pos = 0;
    for (uint32_t pass = 0; pass < 3; ++pass) {
        SCOPED_TRACE("pass " + std::to_string(pass));
        ASSERT_EQ(out.compare(pos, 2, "\n\n"), 0) << "a pass opens with two line feeds";
        pos += 2;
        for (uint32_t size = 1024; size <= 8192; size += 1024) {
            const size_t end = out.find('\n', pos);
            ASSERT_NE(end, std::string::npos);
            const std::string text = out.substr(pos, end - pos + 1);
            pos = end + 1;
            std::smatch m;
            ASSERT_TRUE(std::regex_match(text, m, line)) << '"' << text << '"';
            EXPECT_EQ(std::stoul(m[1]), 400 + 200 * pass) << text;
            EXPECT_EQ(std::stoul(m[2]), t.size_factor * size) << text;
            const double first = std::stod(m[3]), second = std::stod(m[4]);
            EXPECT_TRUE(whole_ticks(first) && whole_ticks(second)) << text;
            if (m.size() > 5 && m[5].matched) {
                EXPECT_NEAR(std::stod(m[5]), first - second, 1e-10) << text;
            }
        }
    }
    EXPECT_EQ(pos, out.size()) << "nothing follows the last timing line";
}

INSTANTIATE_TEST_SUITE_P(
    Programs, TimerOutput,
    ::testing::Values(Timer{"bytecopy_timer", BYTECOPY_TIMER,
                            R"(([0-9]+)  ([0-9]+)  memcpy_s ([0-9]\.[0-9]{9})  memcpy )"
                            R"(([0-9]\.[0-9]{9})  diff (-?[0-9]\.[0-9]{9}) \n)",
                            1},
                      Timer{"widecopy_timer", WIDECOPY_TIMER,
                            R"(([0-9]+)  ([0-9]+)  memcpy32_s ([0-9]\.[0-9]{9})  memcpy16_s )"
                            R"(([0-9]\.[0-9]{9})  \n)",
                            2}),
    [](const ::testing::TestParamInfo<Timer> &info) { return std::string(info.param.name); });

} // namespace

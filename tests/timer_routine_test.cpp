// The timer programs' timing routines with a scripted clock and recording copies: the tick
// arithmetic, what each copy is handed and in which order, and the printed line, with figures
// that are not zero. (timer_output_test runs the real programs, whose figures mostly are.)

#include "bytecopy_timing.h"
#include "widecopy_timing.h"

#include <checked_mem/checked_mem.h>

#include <gtest/gtest.h>

#include <stdarg.h>
#include <stddef.h>
#include <stdio.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

struct TickCase {
    clock_t start, end;
    uint32_t count;
    int64_t ticks_per_call;
};

TEST(SecondsPerCall, WholeTicksTruncatedTowardZero)
{
    const TickCase cases[] = {
        {0, 0, 1, 0},
        {1000, 3799, 400, 6},   // 6.9975 ticks per call
        {3799, 1000, 400, -6},  // a negative difference also truncates toward zero
        {0, 399, 400, 0},       // less than a tick per call
        {399, 0, 400, 0},
        {7, 8007, 800, 10},
        {4000000000000, 4000003000000, 1, 3000000}, // readings beyond 32 bits
        {5, 105, 0, 0},         // no calls made
    };
    for (const TickCase &c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + " to " + std::to_string(c.end) + ", count " +
                     std::to_string(c.count));
        EXPECT_EQ(seconds_per_call(c.start, c.end, c.count),
                  static_cast<double>(c.ticks_per_call) / 1000000.0);
    }
}

// Everything a routine does, in order; repeated identical entries are counted in one.
using Log = std::vector<std::pair<std::string, uint32_t>>;

void add(Log &log, const std::string &entry)
{
    if (!log.empty() && log.back().first == entry)
        ++log.back().second;
    else
        log.emplace_back(entry, 1);
}

// The scripted clock and the recording copies and printf of both routines. Pointers are
// logged by the buffer they point into.
struct Recorder {
    static inline Log log;
    static inline std::vector<clock_t> readings;
    static inline size_t next_reading = 0;
    static inline std::vector<std::pair<std::string, const void *>> buffers;

    static void reset(std::vector<clock_t> clock_readings,
                      std::vector<std::pair<std::string, const void *>> named_buffers)
    {
        log.clear();
        readings = std::move(clock_readings);
        next_reading = 0;
        buffers = std::move(named_buffers);
    }

    static std::string name(const void *p)
    {
        for (const auto &[n, b] : buffers)
            if (p == b)
                return n;
        return "elsewhere";
    }

    static clock_t clock()
    {
        add(log, "clock");
        return next_reading < readings.size() ? readings[next_reading++] : -1;
    }

    static errno_t checked_copy(void *d, rsize_t dmax, const void *s, rsize_t smax)
    {
        add(log, "memcpy_s(" + name(d) + ", " + std::to_string(dmax) + ", " + name(s) + ", " +
                     std::to_string(smax) + ")");
        return MEM_OK;
    }
    static void *plain_copy(void *d, const void *s, size_t n)
    {
        add(log, "memcpy(" + name(d) + ", " + name(s) + ", " + std::to_string(n) + ")");
        return d;
    }
    static errno_t copy32(uint32_t *d, rsize_t dmax, const uint32_t *s, rsize_t smax)
    {
        add(log, "memcpy32_s(" + name(d) + ", " + std::to_string(dmax) + ", " + name(s) + ", " +
                     std::to_string(smax) + ")");
        return MEM_OK;
    }
    static errno_t copy16(uint16_t *d, rsize_t dmax, const uint16_t *s, rsize_t smax)
    {
        add(log, "memcpy16_s(" + name(d) + ", " + std::to_string(dmax) + ", " + name(s) + ", " +
                     std::to_string(smax) + ")");
        return MEM_OK;
    }
    __attribute__((format(printf, 1, 2))) static int print(const char *format, ...)
    {
        char line[256];
        va_list args;
        va_start(args, format);
        const int n = vsnprintf(line, sizeof line, format, args);
        va_end(args);
        add(log, std::string("printf: ") + line);
        return n;
    }
};

// What a routine must do: the first reading, `count` calls of the first copy, the second
// reading, a fresh third one, `count` calls of the second copy, the fourth reading, the line.
Log expected_log(uint32_t count, const std::string &first, const std::string &second,
                 const std::string &line)
{
    Log log;
    add(log, "clock");
    for (uint32_t i = 0; i < count; ++i)
        add(log, first);
    add(log, "clock");
    add(log, "clock");
    for (uint32_t i = 0; i < count; ++i)
        add(log, second);
    add(log, "clock");
    add(log, "printf: " + line);
    return log;
}

// Every element of a buffer, or "mixed".
template <typename T, size_t N>
std::string all(const T (&buffer)[N])
{
    const bool same = std::all_of(buffer, buffer + N, [&](T v) { return v == buffer[0]; });
    return same ? std::to_string(N) + " x " + std::to_string(buffer[0]) : "mixed";
}

// Clock readings t0..t3 and the figures they make: (t1 - t0) / count and (t3 - t2) / count.
struct RoutineCase {
    uint32_t len, count;
    std::vector<clock_t> readings;
    const char *first, *second, *diff; // as printed
};

const RoutineCase kRoutineCases[] = {
    // 7.9975 and 3.9975 ticks per call: the first copy is slower.
    {1024, 400, {1000, 4199, 5000, 6599}, "0.000007000", "0.000003000", "0.000004000"},
    // The second copy is slower: a negative difference.
    {8192, 800, {0, 1600, 10, 4809}, "0.000002000", "0.000005000", "-0.000003000"},
    // A clock running backwards gives a negative figure, truncated toward zero.
    {3072, 600, {9000, 6001, 100, 700}, "-0.000004000", "0.000001000", "-0.000005000"},
    // A count of 0 makes no calls and reports 0.
    {2048, 0, {100, 200, 300, 400}, "0.000000000", "0.000000000", "0.000000000"},
};

TEST(BytecopyTiming, HandsLenToBothCopiesAndPrintsTheFigures)
{
    static ByteCopyBuffers b;
    static_assert(sizeof b.mem1 == 10240 && sizeof b.mem2 == 10240);
    static_assert(alignof(ByteCopyBuffers) % 32 == 0);
    for (const RoutineCase &c : kRoutineCases) {
        SCOPED_TRACE("len " + std::to_string(c.len) + ", count " + std::to_string(c.count));
        std::fill_n(b.mem1, sizeof b.mem1, 1);
        std::fill_n(b.mem2, sizeof b.mem2, 2);
        Recorder::reset(c.readings, {{"mem1", b.mem1}, {"mem2", b.mem2}});
        bytecopy_timing<Recorder>(b, c.len, c.count);

        const std::string len = std::to_string(c.len);
        const std::string line = std::to_string(c.count) + "  " + len + "  memcpy_s " +
                                 c.first + "  memcpy " + c.second + "  diff " + c.diff + " \n";
        EXPECT_EQ(Recorder::log,
                  expected_log(c.count, "memcpy_s(mem1, " + len + ", mem2, " + len + ")",
                               "memcpy(mem1, mem2, " + len + ")", line));
        // The copies here write nothing, so the buffers show the routine's own fill.
        EXPECT_EQ(all(b.mem1), "10240 x 33");
        EXPECT_EQ(all(b.mem2), "10240 x 44");
    }
}

TEST(WidecopyTiming, HandsTwiceLenElementsToBothCopiesAndPrintsTheFigures)
{
    static WideCopyBuffers b;
    static_assert(sizeof b.mem1 == 20480 * 4 && sizeof b.mem2 == 20480 * 4);
    static_assert(sizeof b.mem3 == 20480 * 2 && sizeof b.mem4 == 20480 * 2);
    static_assert(alignof(WideCopyBuffers) % 32 == 0 && offsetof(WideCopyBuffers, mem2) % 32 == 0 &&
                  offsetof(WideCopyBuffers, mem3) % 32 == 0 &&
                  offsetof(WideCopyBuffers, mem4) % 32 == 0);
    for (const RoutineCase &c : kRoutineCases) {
        SCOPED_TRACE("len " + std::to_string(c.len) + ", count " + std::to_string(c.count));
        std::fill_n(b.mem1, WideCopyBuffers::kElems, 1);
        std::fill_n(b.mem2, WideCopyBuffers::kElems, 2);
        std::fill_n(b.mem3, WideCopyBuffers::kElems, 3);
        std::fill_n(b.mem4, WideCopyBuffers::kElems, 4);
        Recorder::reset(c.readings,
                        {{"mem1", b.mem1}, {"mem2", b.mem2}, {"mem3", b.mem3}, {"mem4", b.mem4}});
        widecopy_timing<Recorder>(b, c.len, c.count);

        const std::string n = std::to_string(2 * c.len);
        const std::string line = std::to_string(c.count) + "  " + n + "  memcpy32_s " + c.first +
                                 "  memcpy16_s " + c.second + "  \n";
        EXPECT_EQ(Recorder::log,
                  expected_log(c.count, "memcpy32_s(mem1, " + n + ", mem2, " + n + ")",
                               "memcpy16_s(mem3, " + n + ", mem4, " + n + ")", line));
        EXPECT_EQ(all(b.mem1), "20480 x 33");
        EXPECT_EQ(all(b.mem2), "20480 x 44");
        EXPECT_EQ(all(b.mem3), "20480 x 3") << "mem3 is never filled";
        EXPECT_EQ(all(b.mem4), "20480 x 4") << "mem4 is never filled";
    }
}

} // namespace

// The handler slot is process-wide and starts empty, so this suite runs in its own executable
// and walks the slot's whole life in one test, in order, through both of its names.

#include <checked_mem/checked_mem.h>

#include <gtest/gtest.h>

#include <string>

namespace {

int calls = 0;
std::string last_msg;
void *last_ptr = reinterpret_cast<void *>(1);
errno_t last_error = 0;

// A null pointer the compiler cannot see: passing it on purpose draws no -Wnonnull from the
// declarations' access attributes.
void *const volatile null_pointer = nullptr;

void recording_handler(const char *msg, void *ptr, errno_t error)
{
    ++calls;
    last_msg = msg;
    last_ptr = ptr;
    last_error = error;
}

TEST(Registry, SlotLifecycle)
{
    unsigned char buf[8] = {1, 2, 3, 4, 5, 6, 7, 8};

    // Empty slot: a failure prints nothing and shows only in its status and the clearing.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(memcpy_s(buf, sizeof buf, null_pointer, 4), MEM_ENULLPTR);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    for (unsigned char b : buf)
        EXPECT_EQ(b, 0);

    // The first installation reports the empty slot as null, not as ignore_handler_s.
    EXPECT_EQ(set_mem_constraint_handler_s(recording_handler), nullptr);

    // invoke passes its arguments through unchanged.
    int marker = 0;
    invoke_safe_mem_constraint_handler("custom message", &marker, 12345);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(last_msg, "custom message");
    EXPECT_EQ(last_ptr, &marker);
    EXPECT_EQ(last_error, 12345);

    EXPECT_EQ(memcpy_s(buf, 0, buf, 0), MEM_EZEROLEN);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(last_msg, "memcpy_s: dmax is 0");
    EXPECT_EQ(last_ptr, nullptr);

    // Installing null installs ignore_handler_s; the previous handler is returned.
    EXPECT_EQ(set_mem_constraint_handler_s(nullptr), recording_handler);
    EXPECT_EQ(memcpy_s(null_pointer, 1, buf, 1), MEM_ENULLPTR);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(set_mem_constraint_handler_s(recording_handler), ignore_handler_s);
    EXPECT_EQ(set_mem_constraint_handler_s(ignore_handler_s), recording_handler);

    // The standard's name sets and returns the same slot, null included.
    EXPECT_EQ(set_constraint_handler_s(recording_handler), ignore_handler_s);
    EXPECT_EQ(memcpy_s(null_pointer, 1, buf, 1), MEM_ENULLPTR);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(last_msg, "memcpy_s: dest is NULL");
    EXPECT_EQ(set_mem_constraint_handler_s(abort_handler_s), recording_handler);
    EXPECT_EQ(set_constraint_handler_s(nullptr), abort_handler_s);
    EXPECT_EQ(memcpy_s(null_pointer, 1, buf, 1), MEM_ENULLPTR); // ignored, not aborted
    EXPECT_EQ(set_mem_constraint_handler_s(ignore_handler_s), ignore_handler_s);
}

} // namespace

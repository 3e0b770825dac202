// A secret wiped with memset_s or memzero_s is gone from the stack, even where the compiler sees
// the whole program and the buffer is dead after the wipe. Built -O2 -flto with the library's
// sources.
//
// Each wiping function runs on a stack that the test owns (makecontext/swapcontext), so that
// the dead frame can be read afterwards. The same function wiping with plain memset leaves the
// secret there, as the compiler removes that store as dead: the test can see a failed wipe.

#include <checked_mem/checked_mem.h>

#include <gtest/gtest.h>

#include <stdint.h>
#include <string.h>
#include <ucontext.h>

#include <algorithm>

namespace {

constexpr size_t kSecret = 64;
constexpr size_t kStack = 64 * 1024;

alignas(64) uint8_t stack_area[kStack];
ucontext_t caller_context, secret_context;
void (*secret_function)();

// The secret's bytes: none is 0, and no four in a row recur inside it.
uint8_t secret_byte(size_t i)
{
    return static_cast<uint8_t>(0x80 | ((i * 0x3B + 0x11) & 0x7F));
}

// Makes the stores to p happen, as an escape the compiler cannot see through would; it says
// nothing about later stores.
void publish(const void *p)
{
    __asm__ __volatile__("" : : "r"(p) : "memory");
}

void secret_wiped_with_memset_s()
{
    uint8_t secret[kSecret];
    for (size_t i = 0; i < kSecret; ++i)
        secret[i] = secret_byte(i);
    publish(secret);
    (void)memset_s(secret, sizeof secret, 0, sizeof secret);
}

void secret_wiped_with_memzero_s()
{
    uint8_t secret[kSecret];
    for (size_t i = 0; i < kSecret; ++i)
        secret[i] = secret_byte(i);
    publish(secret);
    (void)memzero_s(secret, sizeof secret);
}

void secret_wiped_with_memzero32_s()
{
    alignas(4) uint8_t secret[kSecret];
    for (size_t i = 0; i < kSecret; ++i)
        secret[i] = secret_byte(i);
    publish(secret);
    uint32_t *words = reinterpret_cast<uint32_t *>(secret);
    (void)memzero32_s(words, sizeof secret / 4);
}

void secret_wiped_with_memset()
{
    uint8_t secret[kSecret];
    for (size_t i = 0; i < kSecret; ++i)
        secret[i] = secret_byte(i);
    publish(secret);
    memset(secret, 0, sizeof secret);
}

void run_secret_function()
{
    secret_function();
}

// Runs f on the test's own stack, cleared beforehand, and returns how many places of the
// stack hold four or more bytes of the secret in a row.
size_t secret_fragments_left_by(void (*f)())
{
    std::fill_n(stack_area, kStack, uint8_t{0});
    secret_function = f;
    getcontext(&secret_context);
    secret_context.uc_stack.ss_sp = stack_area;
    secret_context.uc_stack.ss_size = kStack;
    secret_context.uc_link = &caller_context;
    makecontext(&secret_context, run_secret_function, 0);
    swapcontext(&caller_context, &secret_context);

    size_t fragments = 0;
    for (size_t at = 0; at + 4 <= kStack; ++at)
        for (size_t i = 0; i + 4 <= kSecret; ++i)
            if (stack_area[at] == secret_byte(i) && stack_area[at + 1] == secret_byte(i + 1) &&
                stack_area[at + 2] == secret_byte(i + 2) &&
                stack_area[at + 3] == secret_byte(i + 3))
                ++fragments;
    return fragments;
}

TEST(Wipe, MemsetSAndMemzeroSLeaveNoFragmentOfTheSecret)
{
    EXPECT_EQ(secret_fragments_left_by(secret_wiped_with_memset_s), 0u) << "memset_s";
    EXPECT_EQ(secret_fragments_left_by(secret_wiped_with_memzero_s), 0u) << "memzero_s";
    EXPECT_EQ(secret_fragments_left_by(secret_wiped_with_memzero32_s), 0u) << "memzero32_s";
}

TEST(Wipe, PlainMemsetIsRemovedAndLeavesTheSecret)
{
    EXPECT_GT(secret_fragments_left_by(secret_wiped_with_memset), 0u);
}

} // namespace

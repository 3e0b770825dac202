// Several threads install handlers and break rules at the same time. A handler runs on the
// thread whose call broke the rule and records into that thread's own state, so each thread
// sees exactly the call its own rule made, whichever installed handler the slot held then:
// the outcome does not depend on the interleaving. A slot that is not atomic is a data race
// here, which the ThreadSanitizer build reports. The second test does the same with the
// threads' own slots, which must keep each thread's handler to that thread.

#include <checked_mem/checked_mem.h>

#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <iterator>
#include <latch>
#include <string>
#include <thread>
#include <vector>

namespace {

// The calling thread's handler calls, recorded without allocating (see run_thread), and which
// handler made the last one.
thread_local int calls = 0;
thread_local int last_handler = -1;
thread_local const char *last_msg = nullptr;
thread_local void *last_ptr = nullptr;
thread_local errno_t last_error = 0;

template <int Id>
void recording_handler(const char *msg, void *ptr, errno_t error)
{
    ++calls;
    last_handler = Id;
    last_msg = msg;
    last_ptr = ptr;
    last_error = error;
}

// One handler per thread, all different.
constexpr constraint_handler_t kHandlers[] = {recording_handler<0>, recording_handler<1>,
                                              recording_handler<2>, recording_handler<3>,
                                              recording_handler<4>, recording_handler<5>};
constexpr int kThreads = static_cast<int>(std::size(kHandlers));

bool installed(constraint_handler_t h)
{
    return std::find(std::begin(kHandlers), std::end(kHandlers), h) != std::end(kHandlers);
}

// Each thread's own destination buffers.
thread_local uint8_t bytes[64];
thread_local uint16_t halves[32];
thread_local uint32_t words[16];

// A null pointer and a capacity the compiler cannot see, so that breaking the rules on purpose
// draws no warning from the declarations' access attributes.
void *const volatile null_pointer = nullptr;
const volatile rsize_t above_limit32 = MAX_MEM_ELEMS32 + 1;

// One broken rule per thread; message and status together name the thread.
struct Breach {
    const char *msg;
    errno_t status;
    errno_t (*call)();
};

const Breach kBreaches[kThreads] = {
    {"memcpy_s: src is NULL", MEM_ENULLPTR, [] { return memcpy_s(bytes, 64, null_pointer, 4); }},
    {"memcpy_s: smax exceeds dmax", MEM_EBOUNDS, [] { return memcpy_s(bytes, 8, bytes + 32, 9); }},
    {"memcpy16_s: dmax is 0", MEM_EZEROLEN, [] { return memcpy16_s(halves, 0, halves + 16, 4); }},
    {"memcpy16_s: overlap undefined", MEM_EOVERLAP,
     [] { return memcpy16_s(halves, 16, halves + 1, 4); }},
    {"memcpy32_s: dest is NULL", MEM_ENULLPTR, [] { return memcpy32_s(static_cast<uint32_t *>(null_pointer), 8, words, 4); }},
    {"memcpy32_s: dmax exceeds max", MEM_EBOUNDS,
     [] { return memcpy32_s(words, above_limit32, words + 8, 4); }},
};

constexpr int kRounds = 2000;

// Installs its handler and breaks its rule kRounds times; returns what went wrong, if anything.
// Besides the calls under test, nothing in the loop allocates or touches an atomic: with either,
// ThreadSanitizer can miss a race on the slot.
std::string run_thread(int t, std::latch &start)
{
    const Breach &b = kBreaches[t];
    start.arrive_and_wait();
    for (int round = 0; round < kRounds; ++round) {
        const constraint_handler_t previous = set_mem_constraint_handler_s(kHandlers[t]);
        if (previous != nullptr && !installed(previous))
            return "the slot held a handler nobody installed";
        calls = 0;
        const errno_t status = b.call();
        if (status != b.status)
            return b.msg + std::string(": status ") + std::to_string(status);
        if (calls != 1)
            return b.msg + std::string(": ") + std::to_string(calls) + " handler calls";
        if (strcmp(last_msg, b.msg) != 0 || last_error != b.status || last_ptr != nullptr)
            return b.msg + std::string(": the handler got \"") + last_msg + "\", " +
                   std::to_string(last_error);
    }
    return {};
}

TEST(RegistryThreads, EachThreadGetsItsOwnCallWhileOthersInstallHandlers)
{
    std::latch start(kThreads);
    std::vector<std::string> problems(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t, &start, &problems] { problems[t] = run_thread(t, start); });
    for (std::thread &th : threads)
        th.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(problems[t], "") << "thread " << t;

    // The slot holds the handler of whichever thread installed last.
    EXPECT_TRUE(installed(set_mem_constraint_handler_s(nullptr)));
}

// The process-wide handler of the second test, and what each thread's slot does.
constexpr int kProcessId = 100;
const constraint_handler_t process_handler = recording_handler<kProcessId>;
enum class Role {
    own,      // installs its own handler in its slot every round
    emptied,  // installs its own handler, then empties the slot with null, every round
    process,  // never touches its slot
};
constexpr Role kRoles[kThreads] = {Role::own,     Role::emptied, Role::process,
                                   Role::own,     Role::emptied, Role::process};

// One thread's rounds against its own slot, while the process-wide slot holds `process` (a
// recording handler, or ignore_handler_s: no handler at all). A thread that installed its own
// handler sees exactly its own calls, through that handler; any other sees them through the
// process-wide one, or not at all. The first read of a new thread's slot finds it empty, though
// the threads of the previous run left handlers in theirs.
std::string run_thread_slot(int t, constraint_handler_t process, std::latch &start)
{
    const Breach &b = kBreaches[t];
    const Role role = kRoles[t];
    const constraint_handler_t own = kHandlers[t];
    start.arrive_and_wait();
    for (int round = 0; round < kRounds; ++round) {
        if (role != Role::process) {
            const constraint_handler_t held = set_thread_mem_constraint_handler_s(own);
            const bool empty = round == 0 || role == Role::emptied;
            if (held != (empty ? nullptr : own))
                return "round " + std::to_string(round) + ": the slot held the wrong handler";
        }
        if (role == Role::emptied && set_thread_mem_constraint_handler_s(nullptr) != own)
            return "emptying did not return the thread's own handler";
        calls = 0;
        last_handler = -1;
        const errno_t status = b.call();
        if (status != b.status)
            return b.msg + std::string(": status ") + std::to_string(status);
        const int want = role == Role::own                ? t
                         : process == ignore_handler_s ? -1
                                                          : kProcessId;
        if (calls != (want == -1 ? 0 : 1) || last_handler != want)
            return b.msg + std::string(": ") + std::to_string(calls) + " calls, last by handler " +
                   std::to_string(last_handler) + ", expected " + std::to_string(want);
        if (want != -1 && (strcmp(last_msg, b.msg) != 0 || last_error != b.status ||
                           last_ptr != nullptr))
            return b.msg + std::string(": the handler got \"") + last_msg + "\", " +
                   std::to_string(last_error);
    }
    // A thread that never installed has an empty slot still.
    if (role == Role::process && set_thread_mem_constraint_handler_s(nullptr) != nullptr)
        return "the untouched slot holds a handler";
    return {};
}

TEST(RegistryThreads, EachThreadSlotKeepsItsHandlerToItsThread)
{
    const constraint_handler_t before = set_mem_constraint_handler_s(nullptr);
    for (constraint_handler_t process : {process_handler, ignore_handler_s}) {
        SCOPED_TRACE(process == ignore_handler_s ? "no process-wide handler"
                                                 : "a process-wide handler");
        set_mem_constraint_handler_s(process);
        std::latch start(kThreads);
        std::vector<std::string> problems(kThreads);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([t, process, &start, &problems] {
                problems[t] = run_thread_slot(t, process, start);
            });
        for (std::thread &th : threads)
            th.join();
        for (int t = 0; t < kThreads; ++t)
            EXPECT_EQ(problems[t], "") << "thread " << t;
        // The process-wide slot is as the main thread left it; the main thread's own is empty.
        EXPECT_EQ(set_mem_constraint_handler_s(process), process);
        EXPECT_EQ(set_thread_mem_constraint_handler_s(nullptr), nullptr);
    }
    set_mem_constraint_handler_s(before);
}

} // namespace

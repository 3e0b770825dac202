// The C++ interface: every container passes its real capacity, elements go to the C function
// of their width with the sizes it needs, and statuses and handler calls are those of the C
// functions.

#include <checked_mem/checked_mem.hpp>

#include <gtest/gtest.h>

#include <stdint.h>
#include <string.h>

#include <array>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace {

struct Call {
    std::string msg;
    errno_t error;
};
std::vector<Call> calls;
void record(const char *msg, void *, errno_t error) { calls.push_back({msg, error}); }

// The message of rule `rule` of function `fn`.
std::string message(const char *fn, const char *rule)
{
    std::string m = fn;
    m.append(": ").append(rule);
    return m;
}

// A count the compiler cannot see: the spans below that claim more than their buffers hold
// draw no warning from the access attributes.
size_t unseen(size_t n)
{
    volatile size_t v = n;
    return v;
}

class CppInterface : public ::testing::Test {
protected:
    void SetUp() override
    {
        calls.clear();
        previous_ = set_mem_constraint_handler_s(record);
    }
    void TearDown() override { set_mem_constraint_handler_s(previous_); }
    // The single handler call of the last failure.
    static std::string reported()
    {
        return calls.size() == 1 ? calls[0].msg : std::to_string(calls.size()).append(" calls");
    }

private:
    constraint_handler_t previous_ = nullptr;
};

// Element types of every routing: 1 byte, 2 and 4 bytes aligned to their size (the element
// functions), wchar_t (the wide-character functions), and 2 bytes unaligned, 4 bytes aligned to
// 2 or 1, 3 bytes, 8 bytes aligned to 8 or 4 (the byte functions, in bytes): the size alone
// never decides.
struct Packed2 {
    uint8_t b[2];
    bool operator==(const Packed2 &) const = default;
};
struct Three {
    uint8_t b[3];
    bool operator==(const Three &) const = default;
};
struct Pair16 {
    uint16_t a, b;
    bool operator==(const Pair16 &) const = default;
};
struct Packed4 {
    uint8_t b[4];
    bool operator==(const Packed4 &) const = default;
};
struct Pair32 {
    uint32_t a, b;
    bool operator==(const Pair32 &) const = default;
};
static_assert(alignof(Packed2) == 1 && sizeof(Pair16) == 4 && alignof(Pair16) == 2);
static_assert(alignof(Packed4) == 1 && sizeof(Pair32) == 8 && alignof(Pair32) == 4);

template <class T>
T value_of(unsigned i)
{
    T v;
    for (size_t k = 0; k < sizeof v; ++k)
        reinterpret_cast<uint8_t *>(&v)[k] = static_cast<uint8_t>(i * 7 + k + 1);
    return v;
}

template <class T, const char *Copy, const char *Move, rsize_t Unit>
struct Routing {
    using Elem = T;
    static constexpr const char *copy = Copy;
    static constexpr const char *move = Move;
    static constexpr rsize_t unit = Unit; // bytes per count unit of the C function
};
constexpr char kMemcpy[] = "memcpy_s", kMemmove[] = "memmove_s";
constexpr char kMemcpy16[] = "memcpy16_s", kMemmove16[] = "memmove16_s";
constexpr char kMemcpy32[] = "memcpy32_s", kMemmove32[] = "memmove32_s";
constexpr char kWmemcpy[] = "wmemcpy_s", kWmemmove[] = "wmemmove_s";
using Routings = ::testing::Types<Routing<uint8_t, kMemcpy, kMemmove, 1>,
                                  Routing<uint16_t, kMemcpy16, kMemmove16, 2>,
                                  Routing<char16_t, kMemcpy16, kMemmove16, 2>,
                                  Routing<uint32_t, kMemcpy32, kMemmove32, 4>,
                                  Routing<float, kMemcpy32, kMemmove32, 4>,
                                  Routing<char32_t, kMemcpy32, kMemmove32, 4>,
                                  Routing<wchar_t, kWmemcpy, kWmemmove, sizeof(wchar_t)>,
                                  Routing<Packed2, kMemcpy, kMemmove, 1>,
                                  Routing<Three, kMemcpy, kMemmove, 1>,
                                  Routing<Pair16, kMemcpy, kMemmove, 1>,
                                  Routing<Packed4, kMemcpy, kMemmove, 1>,
                                  Routing<Pair32, kMemcpy, kMemmove, 1>,
                                  Routing<double, kMemcpy, kMemmove, 1>>;

template <class R>
class Routed : public CppInterface {};
TYPED_TEST_SUITE(Routed, Routings);

// Success copies src and leaves the rest; each broken rule names the function of the
// element's width and clears the whole destination, as the C function does.
TYPED_TEST(Routed, CopyAndMoveUseTheFunctionOfTheWidth)
{
    using T = typename TypeParam::Elem;
    std::vector<T> src(8);
    for (unsigned i = 0; i < 8; ++i)
        src[i] = value_of<T>(i);
    const T keep = value_of<T>(99);
    for (bool is_move : {false, true}) {
        SCOPED_TRACE(is_move ? "move" : "copy");
        const char *fn = is_move ? TypeParam::move : TypeParam::copy;
        auto run = [&](std::span<T> d, std::span<const T> s) {
            calls.clear();
            return is_move ? checked_mem::move(d, s) : checked_mem::copy(d, s);
        };
        std::array<T, 6> dest;
        dest.fill(keep);
        EXPECT_EQ(run(dest, std::span(src).first(4)), MEM_OK);
        EXPECT_TRUE(calls.empty());
        EXPECT_TRUE(std::equal(src.begin(), src.begin() + 4, dest.begin()));
        EXPECT_EQ(dest[4], keep);

        EXPECT_EQ(run(dest, src), MEM_EBOUNDS);
        EXPECT_EQ(this->reported(), message(fn, "smax exceeds dmax"));
        for (const T &e : dest)
            EXPECT_EQ(memcmp(&e, std::array<uint8_t, sizeof(T)>{}.data(), sizeof(T)), 0);

        dest.fill(keep);
        EXPECT_EQ(run(dest, std::span<const T>()), MEM_EZEROLEN); // empty src: smax 0, rule 4
        EXPECT_EQ(this->reported(), message(fn, "smax is 0"));
        EXPECT_NE(dest[0], keep);
    }
}

// dmax above the function's limit is the broken rule "dmax exceeds max", also where the count
// in bytes would wrap around 64 bits; nothing is written. (The spans claim more than the
// buffer holds; the library refuses them before it touches anything.)
TYPED_TEST(Routed, DmaxAboveTheLimitIsReportedAndNeverWraps)
{
    using T = typename TypeParam::Elem;
    alignas(8) std::array<T, 4> buf{};
    const T src[1] = {value_of<T>(1)};
    const rsize_t limit_count = MAX_MEM_BYTES / TypeParam::unit / (sizeof(T) / TypeParam::unit);
    const size_t wraps = std::numeric_limits<size_t>::max() / sizeof(T) + 1; // * sizeof wraps
    for (size_t count : {size_t{limit_count + 1}, wraps}) {
        if (sizeof(T) == 1 && count == wraps)
            continue; // nothing wraps for bytes
        SCOPED_TRACE(count);
        calls.clear();
        EXPECT_EQ(checked_mem::copy(std::span<T>(buf.data(), unseen(count)), std::span(src)),
                  MEM_EBOUNDS);
        EXPECT_EQ(this->reported(), message(TypeParam::copy, "dmax exceeds max"));
        EXPECT_EQ(buf, (std::array<T, 4>{}));
    }
}

// Arrays, std::array, std::vector, static and dynamic spans and other contiguous ranges are
// taken as they are, each with its own size.
TEST_F(CppInterface, TakesContainersDirectly)
{
    uint32_t c_array[4] = {};
    std::array<uint32_t, 4> std_array{};
    std::vector<uint32_t> vector{1, 2, 3};
    const std::array<uint32_t, 3> source{7, 8, 9};
    EXPECT_EQ(checked_mem::copy(c_array, vector), MEM_OK);
    EXPECT_EQ(c_array[2], 3u);
    EXPECT_EQ(checked_mem::copy(std_array, source), MEM_OK);
    EXPECT_EQ(checked_mem::copy(vector, source), MEM_OK);
    EXPECT_EQ(vector, (std::vector<uint32_t>{7, 8, 9}));
    EXPECT_EQ(checked_mem::copy(std::span(std_array).subspan(1), c_array), MEM_EBOUNDS);
    EXPECT_EQ(reported(), "memcpy32_s: smax exceeds dmax");

    std::string text = "checked";
    char chars[8];
    EXPECT_EQ(checked_mem::copy(chars, text), MEM_OK);
    EXPECT_EQ(std::string(chars, 7), "checked");
    EXPECT_EQ(checked_mem::fill(text, 'x'), MEM_OK);
    EXPECT_EQ(text, "xxxxxxx");

    std::wstring wide = L"checked";
    wchar_t wchars[4];
    EXPECT_EQ(checked_mem::copy(wchars, std::wstring_view(wide).substr(2, 4)), MEM_OK);
    EXPECT_EQ(std::wstring(wchars, 4), L"ecke");
    calls.clear();
    EXPECT_EQ(checked_mem::copy(wchars, wide), MEM_EBOUNDS);
    EXPECT_EQ(reported(), "wmemcpy_s: smax exceeds dmax");
    EXPECT_EQ(checked_mem::fill(wide, L'x'), MEM_OK); // memset16_s or memset32_s
    EXPECT_EQ(wide, L"xxxxxxx");

    static_assert(noexcept(checked_mem::copy(c_array, vector)));
    static_assert(noexcept(checked_mem::move(c_array, vector)));
    static_assert(noexcept(checked_mem::fill(c_array, 0u)));
}

// A move within one buffer is exact in both directions; a copy refuses the overlap.
TEST_F(CppInterface, MoveHandlesOverlapCopyRefusesIt)
{
    std::vector<uint16_t> v{0, 1, 2, 3, 4, 5, 6, 7};
    EXPECT_EQ(checked_mem::move(std::span(v).subspan(2), std::span(v).first(5)), MEM_OK);
    EXPECT_EQ(v, (std::vector<uint16_t>{0, 1, 0, 1, 2, 3, 4, 7}));
    EXPECT_EQ(checked_mem::move(std::span(v).first(6), std::span(v).subspan(3)), MEM_OK);
    EXPECT_EQ(v, (std::vector<uint16_t>{1, 2, 3, 4, 7, 3, 4, 7}));
    EXPECT_EQ(checked_mem::copy(std::span(v).subspan(1), std::span(v).first(2)), MEM_EOVERLAP);
    EXPECT_EQ(reported(), "memcpy16_s: overlap undefined");
}

// A fill sets every element, through the fill of the element's width, with its bit pattern.
TEST_F(CppInterface, FillSetsEveryElement)
{
    std::vector<float> floats(5);
    EXPECT_EQ(checked_mem::fill(floats, 1.5f), MEM_OK);
    EXPECT_EQ(floats, std::vector<float>(5, 1.5f));
    std::array<char16_t, 3> halves{};
    EXPECT_EQ(checked_mem::fill(halves, u'\x1234'), MEM_OK);
    EXPECT_EQ(halves, (std::array<char16_t, 3>{u'\x1234', u'\x1234', u'\x1234'}));
    std::byte bytes[4];
    EXPECT_EQ(checked_mem::fill(bytes, std::byte{0xA5}), MEM_OK);
    EXPECT_EQ(bytes[3], std::byte{0xA5});
    EXPECT_TRUE(calls.empty());
    // dmax above the limit: the fill's rule, nothing written (the span claims more than the
    // array holds; the library refuses it untouched).
    uint32_t words[2] = {3, 4};
    EXPECT_EQ(checked_mem::fill(std::span<uint32_t>(words, unseen(MAX_MEM_ELEMS32 + 1)), 7u), MEM_EBOUNDS);
    EXPECT_EQ(reported(), "memset32_s: dmax exceeds max");
    EXPECT_EQ(words[0], 3u);
}

// A wipe zeroes every element through the wipe of the element's width; a compare reads the
// first src.size() elements through the compare of that width. The function a width reaches
// shows in the message of an empty destination's refusal.
template <class T>
void expect_zero_and_compare_route_to(const char *zero_fn, const char *compare_fn)
{
    SCOPED_TRACE(zero_fn);
    std::array<T, 3> buf;
    buf.fill(value_of<T>(5));
    calls.clear();
    EXPECT_EQ(checked_mem::zero(buf), MEM_OK);
    for (const T &e : buf)
        EXPECT_EQ(memcmp(&e, std::array<uint8_t, sizeof(T)>{}.data(), sizeof(T)), 0);
    EXPECT_EQ(checked_mem::zero(std::span<T>()), MEM_ENULLPTR);
    EXPECT_EQ(calls.back().msg, message(zero_fn, "dest is NULL"));
    EXPECT_EQ(checked_mem::zero(std::span(buf).first(0)), MEM_EZEROLEN);
    EXPECT_EQ(calls.back().msg, message(zero_fn, "dmax is 0"));

    const std::array<T, 3> other{value_of<T>(1), value_of<T>(2), value_of<T>(3)};
    int diff = 7;
    EXPECT_EQ(checked_mem::compare(other, std::span(other).first(2), diff), MEM_OK);
    EXPECT_EQ(diff, 0);
    EXPECT_EQ(checked_mem::compare(std::span(other).first(2), other, diff), MEM_EBOUNDS);
    EXPECT_EQ(calls.back().msg, message(compare_fn, "smax exceeds dmax"));
    EXPECT_EQ(diff, -1);
}

TEST_F(CppInterface, ZeroAndCompareUseTheFunctionOfTheWidth)
{
    expect_zero_and_compare_route_to<uint8_t>("memzero_s", "memcmp_s");
    expect_zero_and_compare_route_to<char16_t>("memzero16_s", "memcmp16_s");
    expect_zero_and_compare_route_to<float>("memzero32_s", "memcmp32_s");
    expect_zero_and_compare_route_to<Packed4>("memzero_s", "memcmp_s");
    expect_zero_and_compare_route_to<Pair32>("memzero_s", "memcmp_s");
    expect_zero_and_compare_route_to<wchar_t>(sizeof(wchar_t) == 4 ? "memzero32_s" : "memzero16_s",
                                              sizeof(wchar_t) == 4 ? "memcmp32_s" : "memcmp16_s");
    // The element functions compare numbers: 0x100 is larger than 0xFF in any byte order.
    const std::vector<uint32_t> larger{0x100}, smaller{0xFF};
    int diff = 7;
    EXPECT_EQ(checked_mem::compare(larger, smaller, diff), MEM_OK);
    EXPECT_EQ(diff, 1);
}

// An empty std::vector may have no storage at all: its data() is null, and the C functions
// report a null dest (rule 1) before they look at the sizes.
TEST_F(CppInterface, EmptyVectorWithoutStorageIsANullDest)
{
    std::vector<uint8_t> empty;
    ASSERT_EQ(empty.data(), nullptr);
    const uint8_t src[2] = {1, 2};
    EXPECT_EQ(checked_mem::copy(empty, src), MEM_ENULLPTR);
    EXPECT_EQ(reported(), "memcpy_s: dest is NULL");
    calls.clear();
    EXPECT_EQ(checked_mem::fill(empty, uint8_t{0}), MEM_ENULLPTR);
    EXPECT_EQ(reported(), "memset_s: dest is NULL");
}

// The calling thread's slot as it is, read without changing it.
constraint_handler_t thread_slot()
{
    const constraint_handler_t held = set_thread_mem_constraint_handler_s(nullptr);
    set_thread_mem_constraint_handler_s(held);
    return held;
}

template <int Id>
void scoped_record(const char *msg, void *, errno_t error)
{
    calls.push_back({std::to_string(Id) + " " + msg, error});
}

static_assert(!std::is_copy_constructible_v<checked_mem::scoped_handler> &&
              !std::is_move_constructible_v<checked_mem::scoped_handler> &&
              !std::is_copy_assignable_v<checked_mem::scoped_handler> &&
              !std::is_move_assignable_v<checked_mem::scoped_handler>);

// Each scope's handler takes the broken rules of its scope, a null one hands them to the
// process-wide handler, and each end of a scope puts back the handler of the scope around it;
// after the outermost, the thread's slot is as empty as before.
TEST_F(CppInterface, ScopedHandlersNestAndRestoreInOrder)
{
    ASSERT_EQ(thread_slot(), nullptr);
    uint8_t buf[4];
    const auto broken_rule_reaches = [&] {
        calls.clear();
        EXPECT_EQ(memcpy_s(buf, sizeof buf, buf, 0), MEM_EZEROLEN);
        return reported();
    };
    {
        checked_mem::scoped_handler outer{scoped_record<1>};
        EXPECT_EQ(broken_rule_reaches(), "1 memcpy_s: smax is 0");
        {
            checked_mem::scoped_handler inner{scoped_record<2>};
            EXPECT_EQ(broken_rule_reaches(), "2 memcpy_s: smax is 0");
            {
                checked_mem::scoped_handler process{nullptr};
                EXPECT_EQ(thread_slot(), nullptr);
                EXPECT_EQ(broken_rule_reaches(), "memcpy_s: smax is 0");
            }
            EXPECT_EQ(thread_slot(), scoped_record<2>);
            EXPECT_EQ(broken_rule_reaches(), "2 memcpy_s: smax is 0");
        }
        EXPECT_EQ(thread_slot(), scoped_record<1>);
        EXPECT_EQ(broken_rule_reaches(), "1 memcpy_s: smax is 0");
    }
    EXPECT_EQ(thread_slot(), nullptr);
    EXPECT_EQ(broken_rule_reaches(), "memcpy_s: smax is 0");
}

} // namespace

// Fortified mode (this file is compiled with CHECKED_MEM_FORTIFY=1 and again with 2, and with
// optimisation): a dmax beyond dest's object, whose size is known only at run time, is refused
// before every other rule; the real object is cleared (a fill: filled), never more, before the
// handler runs. With dmax within the object every call behaves as the plain one. Level 1
// measures a struct member as the rest of the struct, level 2 as the member.

#include "fortify_arena.h"

#include <checked_mem/checked_mem.h>

#include <gtest/gtest.h>

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <limits>
#include <string>
#include <vector>

namespace {

constexpr rsize_t kMaxRsize = std::numeric_limits<rsize_t>::max();

// A size the compiler cannot see: object sizes known only at run time, and capacities that
// draw no warnings from the access attributes.
rsize_t at_run_time(rsize_t n)
{
    volatile rsize_t v = n;
    return v;
}

// Objects from fortify_arena_alloc have the size the test asks for; the arena behind them
// holds every dmax below, so that a refusal that fails to happen shows as a wrong result, not
// as an overrun.
uint8_t *const arena = fortify_arena;
constexpr size_t kArena = kFortifyArena;
constexpr uint8_t kUntouched = kFortifyUntouched;

struct HandlerCall {
    std::string msg;
    void *ptr;
    errno_t error;
    std::vector<uint8_t> arena; // the arena as the handler saw it
};
std::vector<HandlerCall> calls;

void record(const char *msg, void *ptr, errno_t error)
{
    calls.push_back({msg, ptr, error, std::vector<uint8_t>(arena, arena + kArena)});
}

// Two members of 16 bytes each: a destination inside a struct.
template <typename E>
struct Pair {
    E a[16 / sizeof(E)];
    E b[16 / sizeof(E)];
};

// What a function writes into dest: a copy or move its source (a refusal clears), a fill the
// value, a wipe zeros (all dmax elements), a compare nothing (it sets *diff, which is `diff`).
enum class Kind { copy, fill, wipe, compare };
int diff;

// One traits type per checked function: `call` is a direct (so fortified) call of it, always
// inlined so that it sits where the object is allocated, whatever an instrumented build does to
// inlining; `call_on_a` is one on the member a, named in the call itself, where clang measures
// it. Copies, moves and compares read from `src`; fills write `value`.
template <typename E, Kind K>
struct Fn {
    using Elem = E;
    static constexpr Kind kind = K;
    static constexpr bool is_fill = K == Kind::fill;
};
// The arguments of each kind's call, dest being d.
#define CHECKED_MEM_COPY_ARGS(d) d, dmax, s, n
#define CHECKED_MEM_FILL_ARGS(d) d, dmax, value, n
#define CHECKED_MEM_WIPE_ARGS(d) d, dmax
#define CHECKED_MEM_COMPARE_ARGS(d) d, dmax, s, n, &diff
#define CHECKED_MEM_TRAITS(type, fn, E, K, ARGS)                                                 \
    struct type : Fn<E, Kind::K> {                                                               \
        static constexpr const char *name = #fn;                                                 \
        __attribute__((always_inline)) static errno_t                                            \
        call(E *d, [[maybe_unused]] rsize_t dmax, [[maybe_unused]] const E *s,                   \
             [[maybe_unused]] rsize_t n, [[maybe_unused]] E value)                               \
        {                                                                                        \
            return fn(ARGS(d));                                                                  \
        }                                                                                        \
        __attribute__((always_inline)) static errno_t                                            \
        call_on_a(Pair<E> &p, [[maybe_unused]] rsize_t dmax, [[maybe_unused]] const E *s,        \
                  [[maybe_unused]] rsize_t n, [[maybe_unused]] E value)                          \
        {                                                                                        \
            return fn(ARGS(p.a));                                                                \
        }                                                                                        \
    }
CHECKED_MEM_TRAITS(Memcpy, memcpy_s, uint8_t, copy, CHECKED_MEM_COPY_ARGS);
CHECKED_MEM_TRAITS(Memcpy16, memcpy16_s, uint16_t, copy, CHECKED_MEM_COPY_ARGS);
CHECKED_MEM_TRAITS(Memcpy32, memcpy32_s, uint32_t, copy, CHECKED_MEM_COPY_ARGS);
CHECKED_MEM_TRAITS(Memmove, memmove_s, uint8_t, copy, CHECKED_MEM_COPY_ARGS);
CHECKED_MEM_TRAITS(Memmove16, memmove16_s, uint16_t, copy, CHECKED_MEM_COPY_ARGS);
CHECKED_MEM_TRAITS(Memmove32, memmove32_s, uint32_t, copy, CHECKED_MEM_COPY_ARGS);
CHECKED_MEM_TRAITS(Wmemcpy, wmemcpy_s, wchar_t, copy, CHECKED_MEM_COPY_ARGS);
CHECKED_MEM_TRAITS(Wmemmove, wmemmove_s, wchar_t, copy, CHECKED_MEM_COPY_ARGS);
CHECKED_MEM_TRAITS(Memset, memset_s, uint8_t, fill, CHECKED_MEM_FILL_ARGS);
CHECKED_MEM_TRAITS(Memset16, memset16_s, uint16_t, fill, CHECKED_MEM_FILL_ARGS);
CHECKED_MEM_TRAITS(Memset32, memset32_s, uint32_t, fill, CHECKED_MEM_FILL_ARGS);
CHECKED_MEM_TRAITS(Memzero, memzero_s, uint8_t, wipe, CHECKED_MEM_WIPE_ARGS);
CHECKED_MEM_TRAITS(Memzero16, memzero16_s, uint16_t, wipe, CHECKED_MEM_WIPE_ARGS);
CHECKED_MEM_TRAITS(Memzero32, memzero32_s, uint32_t, wipe, CHECKED_MEM_WIPE_ARGS);
CHECKED_MEM_TRAITS(Memcmp, memcmp_s, uint8_t, compare, CHECKED_MEM_COMPARE_ARGS);
CHECKED_MEM_TRAITS(Memcmp16, memcmp16_s, uint16_t, compare, CHECKED_MEM_COMPARE_ARGS);
CHECKED_MEM_TRAITS(Memcmp32, memcmp32_s, uint32_t, compare, CHECKED_MEM_COMPARE_ARGS);

template <typename F>
class Fortified : public ::testing::Test {
protected:
    using Elem = typename F::Elem;
    static constexpr Elem kValue = static_cast<Elem>(0xA5C3E1F7u);
    Elem src[64] = {};

    void SetUp() override
    {
        calls.clear();
        diff = 2;
        for (size_t i = 0; i < 64; ++i)
            src[i] = static_cast<Elem>(0x01030507u * (i + 1));
        previous_ = set_mem_constraint_handler_s(record);
    }
    void TearDown() override { set_mem_constraint_handler_s(previous_); }

    // What a refusal leaves: the object's whole elements, from `offset` bytes into the arena,
    // cleared (a fill: set to the value; a compare writes none), the rest of the arena
    // untouched.
    static std::vector<uint8_t> refused(size_t object_bytes, size_t offset = 0)
    {
        std::vector<uint8_t> model(kArena, kUntouched);
        const size_t elems = F::kind == Kind::compare ? 0 : object_bytes / sizeof(Elem);
        const Elem v = F::is_fill ? kValue : Elem{0};
        for (size_t i = 0; i < elems; ++i)
            memcpy(model.data() + offset + i * sizeof(Elem), &v, sizeof v);
        return model;
    }

    // What a call that goes ahead stores in element i: a copy its source, a fill the value, a
    // wipe zero (a compare stores nothing: see `reach`).
    Elem stored(size_t i) const
    {
        return F::kind == Kind::fill ? kValue : F::kind == Kind::wipe ? Elem{0} : src[i];
    }
    // How many elements of dest a call with every rule kept writes.
    static size_t reach(rsize_t dmax, rsize_t n)
    {
        return F::kind == Kind::compare ? 0 : F::kind == Kind::wipe ? dmax : n;
    }
    static Elem untouched()
    {
        Elem e;
        memset(&e, kUntouched, sizeof e);
        return e;
    }

    void expect_refused(errno_t status, size_t object_bytes, size_t offset = 0)
    {
        EXPECT_EQ(status, MEM_EBOUNDS);
        if (F::kind == Kind::compare) {
            EXPECT_EQ(diff, -1);
        }
        const auto model = refused(object_bytes, offset);
        EXPECT_EQ(std::vector<uint8_t>(arena, arena + kArena), model);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].msg, std::string(F::name) + ": dmax exceeds object size");
        EXPECT_EQ(calls[0].ptr, nullptr);
        EXPECT_EQ(calls[0].error, MEM_EBOUNDS);
        EXPECT_EQ(calls[0].arena, model) << "the handler must see the object already cleared";
    }

private:
    constraint_handler_t previous_ = nullptr;
};

using Functions = ::testing::Types<Memcpy, Memcpy16, Memcpy32, Memmove, Memmove16, Memmove32,
                                   Wmemcpy, Wmemmove, Memset, Memset16, Memset32, Memzero,
                                   Memzero16, Memzero32, Memcmp, Memcmp16, Memcmp32>;
struct Named {
    template <typename F>
    static std::string GetName(int)
    {
        return F::name;
    }
};
TYPED_TEST_SUITE(Fortified, Functions, Named);

// An object of 4k+3 bytes holds a whole number of elements and a partial one, which stays
// untouched. dmax one above the object's elements is refused, also with a dmax above the
// function's limit (the object's rule comes first), and also when the call breaks other rules.
TYPED_TEST(Fortified, RefusesDmaxBeyondAnObjectOfRunTimeSize)
{
    using Elem = typename TestFixture::Elem;
    for (size_t bytes : {size_t{3}, size_t{19}, size_t{131}}) {
        const size_t elems = bytes / sizeof(Elem);
        for (rsize_t dmax : {rsize_t{elems + 1}, rsize_t{elems + 100}, kMaxRsize}) {
            for (rsize_t n : {rsize_t{1}, rsize_t{0}, dmax}) {
                SCOPED_TRACE(std::to_string(bytes) + " bytes, dmax " + std::to_string(dmax) +
                             ", n " + std::to_string(n));
                calls.clear();
                auto *obj = static_cast<Elem *>(fortify_arena_alloc(at_run_time(bytes)));
                this->expect_refused(TypeParam::call(obj, at_run_time(dmax), this->src,
                                                     at_run_time(n), this->kValue),
                                     bytes);
            }
        }
    }
}

// Within the object, the fortified call is the plain call: the same status, the same rule,
// the same bytes written.
TYPED_TEST(Fortified, DmaxWithinTheObjectIsThePlainCall)
{
    using Elem = typename TestFixture::Elem;
    const size_t bytes = 19;
    const size_t elems = bytes / sizeof(Elem);
    // n of elems + 1 breaks the plain rule "smax (n) exceeds dmax", on which a copy clears all
    // dmax elements, a fill sets them to the value and a compare writes none (a wipe has no n).
    for (rsize_t n : {rsize_t{1}, rsize_t{elems}, rsize_t{elems + 1}}) {
        SCOPED_TRACE(n);
        calls.clear();
        auto *obj = static_cast<Elem *>(fortify_arena_alloc(at_run_time(bytes)));
        const errno_t status = TypeParam::call(obj, elems, this->src, n, this->kValue);
        const bool broken = n > elems && TypeParam::kind != Kind::wipe;
        std::vector<uint8_t> model(kArena, kUntouched);
        const size_t written = broken ? this->reach(elems, elems) : this->reach(elems, n);
        for (size_t i = 0; i < written; ++i) {
            const Elem v = broken && TypeParam::kind == Kind::copy ? Elem{0} : this->stored(i);
            memcpy(model.data() + i * sizeof(Elem), &v, sizeof v);
        }
        if (broken) {
            EXPECT_EQ(status, MEM_EBOUNDS);
            ASSERT_EQ(calls.size(), 1u);
            EXPECT_EQ(calls[0].msg, std::string(TypeParam::name) +
                                        (TypeParam::is_fill ? ": n exceeds dmax"
                                                            : ": smax exceeds dmax"));
        } else {
            EXPECT_EQ(status, MEM_OK);
            EXPECT_TRUE(calls.empty());
        }
        if (TypeParam::kind == Kind::compare) { // the untouched dest is the larger
            EXPECT_EQ(diff, broken ? -1 : 1);
        }
        EXPECT_EQ(std::vector<uint8_t>(arena, arena + kArena), model);
    }
}

// The same refusal for objects from malloc and on the stack (alloca), sizes known only at run
// time; AddressSanitizer builds also show that nothing is written beyond them.
TYPED_TEST(Fortified, RefusesOnTheHeapAndTheStack)
{
    using Elem = typename TestFixture::Elem;
    const size_t bytes = at_run_time(4 * sizeof(Elem));
    auto *heap = static_cast<Elem *>(malloc(bytes));
    ASSERT_TRUE(heap != nullptr); // not ASSERT_NE: taking heap by reference hides its object
    memset(heap, kUntouched, bytes);
    EXPECT_EQ(TypeParam::call(heap, 5, this->src, 1, this->kValue), MEM_EBOUNDS);
    auto *stack = static_cast<Elem *>(__builtin_alloca(bytes));
    memset(stack, kUntouched, bytes);
    EXPECT_EQ(TypeParam::call(stack, 5, this->src, 1, this->kValue), MEM_EBOUNDS);
    const Elem v = TypeParam::kind == Kind::compare ? this->untouched()
                   : TypeParam::is_fill                ? this->kValue
                                                       : Elem{0};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(heap[i], v);
        EXPECT_EQ(stack[i], v);
    }
    ASSERT_EQ(calls.size(), 2u);
    for (const HandlerCall &c : calls)
        EXPECT_EQ(c.msg, std::string(TypeParam::name) + ": dmax exceeds object size");
    free(heap);
}

// A constant dmax into an object of static size at a run-time index, &obj[8 + i], which the
// compiler cannot check at compile time (it compiles, also fortified): an index that leaves
// fewer than dmax elements is refused at run time, and only the elements from dest to the
// object's end are cleared (a fill: filled); one that leaves dmax is the plain call.
TYPED_TEST(Fortified, RefusesARunTimeIndexIntoAnObjectOfStaticSize)
{
    using Elem = typename TestFixture::Elem;
    constexpr size_t elems = 16;
    for (size_t i : {size_t{6}, size_t{4}}) {
        SCOPED_TRACE("index 8 + " + std::to_string(i));
        calls.clear();
        auto *obj = static_cast<Elem *>(fortify_arena_alloc(elems * sizeof(Elem)));
        const size_t index = 8 + at_run_time(i);
        const errno_t status = TypeParam::call(&obj[index], 4, this->src, 4, this->kValue);
        if (index + 4 > elems) {
            this->expect_refused(status, (elems - index) * sizeof(Elem), index * sizeof(Elem));
        } else {
            EXPECT_EQ(status, MEM_OK);
            EXPECT_TRUE(calls.empty());
            std::vector<uint8_t> model(kArena, kUntouched);
            for (size_t k = 0; k < this->reach(4, 4); ++k) {
                const Elem v = this->stored(k);
                memcpy(model.data() + (index + k) * sizeof(Elem), &v, sizeof v);
            }
            EXPECT_EQ(std::vector<uint8_t>(arena, arena + kArena), model);
        }
    }
}

// dest is the first of two members of 16 bytes, dmax one element beyond it or both members'
// worth. Level 2 measures the member: it is refused, a is cleared (a fill: filled) and b keeps
// its contents. Level 1 measures the rest of the struct, so the call goes ahead and writes
// dmax elements, into b too.
TYPED_TEST(Fortified, MeasuresAMemberAtLevel2Only)
{
    using Elem = typename TestFixture::Elem;
    constexpr size_t member = 16 / sizeof(Elem);
    for (rsize_t dmax : {rsize_t{member + 1}, rsize_t{2 * member}}) {
        SCOPED_TRACE("dmax " + std::to_string(dmax));
        calls.clear();
        Pair<Elem> p;
        memset(&p, kUntouched, sizeof p);
        const errno_t status =
            TypeParam::call_on_a(p, at_run_time(dmax), this->src, dmax, this->kValue);
        Elem expected[2 * member];
        memset(expected, kUntouched, sizeof expected);
        if (CHECKED_MEM_FORTIFY >= 2) {
            EXPECT_EQ(status, MEM_EBOUNDS);
            ASSERT_EQ(calls.size(), 1u);
            EXPECT_EQ(calls[0].msg, std::string(TypeParam::name) + ": dmax exceeds object size");
            for (size_t i = 0; i < this->reach(member, member); ++i)
                expected[i] = TypeParam::is_fill ? this->kValue : Elem{0};
        } else {
            EXPECT_EQ(status, MEM_OK);
            EXPECT_TRUE(calls.empty());
            for (size_t i = 0; i < this->reach(dmax, dmax); ++i)
                expected[i] = this->stored(i);
        }
        EXPECT_EQ(memcmp(&p, expected, sizeof p), 0);
    }
}

// A null dest has no known size: the plain rules decide, in their order.
TYPED_TEST(Fortified, NullDestIsThePlainRule)
{
    using Elem = typename TestFixture::Elem;
    Elem *const volatile null_dest = nullptr;
    EXPECT_EQ(TypeParam::call(null_dest, at_run_time(kMaxRsize), this->src, 1, this->kValue), MEM_ENULLPTR);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].msg, std::string(TypeParam::name) + ": dest is NULL");
}

// Taking the address yields the exported function, not a wrapper.
TEST(FortifiedAddress, NamesTheExportedFunction)
{
    errno_t (*const volatile fp)(void *, rsize_t, const void *, rsize_t) = &memcpy_s;
    uint8_t small[4];
    // Through the pointer the size is unknown: the plain call copies within dmax 4.
    EXPECT_EQ(fp(small, 4, "abc", 4), MEM_OK);
    EXPECT_STREQ(reinterpret_cast<const char *>(small), "abc");
}

} // namespace

// Differential fuzzing of the checked copies, moves, fills, wipes and compares (memcpy_s,
// memmove_s, memset_s, memzero_s, memcmp_s and their 16- and 32-bit forms, and wmemcpy_s,
// wmemmove_s) against a model of their rules, written from the rules alone.
//
// The input picks the width, dmax and smax (for a fill: n) (0, small, at and above the limit,
// the largest rsize_t), whether dest and src are null, where src lies: in dest's own allocation
// at any element offset (overlapping dest in either direction, or not) or in an allocation of
// its own, and last the family (copy, move or fill), a fill's value, how many bytes follow
// dest's capacity in its allocation and whether a copy or move of wchar_t's width goes through
// the wide-character function instead (wmemcpy_s for memcpy32_s where wchar_t has 4 bytes), and
// whether the call is a wipe or a compare instead (a compare's diff is null where the low four
// bits of the value are 0). An input that ends before the family reads as a copy with none, one
// that ends before the last choices as the element function of its family. Where none follow, dest's allocation ends exactly where the dmax elements the model lets
// it write end, so a write one byte past them lands in the sanitizer's redzone; bytes that
// follow let a source start right at the end of dest's capacity and still hold smax elements,
// and a write past the capacity shows there. The checks: the status; exactly one
// handler call on failure, with the right message, a null ptr and the status, and none on
// success; every byte of both allocations afterwards, and the destination already cleared (or
// filled) when the handler runs.

#include <checked_mem/checked_mem.h>

#include <fuzzer/FuzzedDataProvider.h>

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

enum Family { copy, move, fill, zero, compare };

struct Function {
    const char *name;
    size_t width;
    uint64_t limit;
};

constexpr Function kFunctions[3][3] = {
    {{"memcpy_s", 1, 0x10000000}, {"memcpy16_s", 2, 0x8000000}, {"memcpy32_s", 4, 0x4000000}},
    {{"memmove_s", 1, 0x10000000}, {"memmove16_s", 2, 0x8000000}, {"memmove32_s", 4, 0x4000000}},
    {{"memset_s", 1, 0x10000000}, {"memset16_s", 2, 0x8000000}, {"memset32_s", 4, 0x4000000}},
};
constexpr Function kLater[2][3] = {
    {{"memzero_s", 1, 0x10000000}, {"memzero16_s", 2, 0x8000000}, {"memzero32_s", 4, 0x4000000}},
    {{"memcmp_s", 1, 0x10000000}, {"memcmp16_s", 2, 0x8000000}, {"memcmp32_s", 4, 0x4000000}},
};
// The wide-character copy and move: the 256 MiB limit in wchar_t elements.
constexpr Function kWideChar[2] = {{"wmemcpy_s", sizeof(wchar_t), 0x10000000 / sizeof(wchar_t)},
                                   {"wmemmove_s", sizeof(wchar_t), 0x10000000 / sizeof(wchar_t)}};

errno_t call(Family family, size_t width, bool wide_char, void *dest, rsize_t dmax,
             const void *src, rsize_t smax, uint32_t value, int *diff)
{
    if (wide_char) {
        auto *d = static_cast<wchar_t *>(dest);
        const auto *s = static_cast<const wchar_t *>(src);
        return family == copy ? wmemcpy_s(d, dmax, s, smax) : wmemmove_s(d, dmax, s, smax);
    }
    auto *d16 = static_cast<uint16_t *>(dest);
    auto *d32 = static_cast<uint32_t *>(dest);
    const auto *s16 = static_cast<const uint16_t *>(src);
    const auto *s32 = static_cast<const uint32_t *>(src);
    switch (family * 8 + width) {
    case copy * 8 + 1: return memcpy_s(dest, dmax, src, smax);
    case copy * 8 + 2: return memcpy16_s(d16, dmax, s16, smax);
    case copy * 8 + 4: return memcpy32_s(d32, dmax, s32, smax);
    case move * 8 + 1: return memmove_s(dest, dmax, src, smax);
    case move * 8 + 2: return memmove16_s(d16, dmax, s16, smax);
    case move * 8 + 4: return memmove32_s(d32, dmax, s32, smax);
    case fill * 8 + 1: return memset_s(dest, dmax, static_cast<int>(value), smax);
    case fill * 8 + 2: return memset16_s(d16, dmax, static_cast<uint16_t>(value), smax);
    case fill * 8 + 4: return memset32_s(d32, dmax, value, smax);
    case zero * 8 + 1: return memzero_s(dest, dmax);
    case zero * 8 + 2: return memzero16_s(d16, dmax);
    case zero * 8 + 4: return memzero32_s(d32, dmax);
    case compare * 8 + 1: return memcmp_s(dest, dmax, src, smax, diff);
    case compare * 8 + 2: return memcmp16_s(d16, dmax, s16, smax, diff);
    default: return memcmp32_s(d32, dmax, s32, smax, diff);
    }
}

// A count chosen from the cases that matter: 0, small, around the limit, the largest value.
uint64_t consume_count(FuzzedDataProvider &in, uint64_t limit)
{
    switch (in.ConsumeIntegralInRange<int>(0, 5)) {
    case 0:
        return 0;
    case 1:
        return limit;
    case 2:
        return limit + 1;
    case 3:
        return std::numeric_limits<uint64_t>::max();
    case 4:
        return in.ConsumeIntegral<uint64_t>();
    default:
        return in.ConsumeIntegralInRange<uint64_t>(1, 96);
    }
}

// What the rules say a call must do.
struct Outcome {
    errno_t status;
    const char *rule;   // the message's text after "name: ", or null on success
    bool clears;        // all dmax elements of dest become 0 (a fill: its value)
};

Outcome model(Family family, const Function &f, uintptr_t dest, uint64_t dmax, uintptr_t src,
              uint64_t smax, bool diff_null)
{
    if (family == zero) {
        if (dest == 0)
            return {400, "dest is NULL", false};
        if (dmax == 0)
            return {401, "dmax is 0", false};
        if (dmax > f.limit)
            return {403, "dmax exceeds max", false};
        return {0, nullptr, true};
    }
    if (family == compare) {
        if (dest == 0)
            return {400, "dest is NULL", false};
        if (src == 0)
            return {400, "src is NULL", false};
        if (diff_null)
            return {400, "diff is NULL", false};
        if (dmax == 0)
            return {401, "dmax is 0", false};
        if (smax == 0)
            return {401, "smax is 0", false};
        if (dmax > f.limit)
            return {403, "dmax exceeds max", false};
        if (smax > dmax)
            return {403, "smax exceeds dmax", false};
        return {0, nullptr, false};
    }
    if (family == fill) {
        if (dest == 0)
            return {400, "dest is NULL", false};
        if (dmax > f.limit)
            return {403, "dmax exceeds max", false};
        if (smax > dmax)
            return {403, "n exceeds dmax", true};
        return {0, nullptr, false};
    }
    if (dest == 0)
        return {400, "dest is NULL", false};
    if (dmax == 0)
        return {401, "dmax is 0", false};
    if (dmax > f.limit)
        return {403, "dmax exceeds max", false};
    if (smax == 0)
        return {401, "smax is 0", true};
    if (smax > dmax)
        return {403, "smax exceeds dmax", true};
    if (src == 0)
        return {400, "src is NULL", true};
    // Extents in bytes; dmax and smax are at most the limit here, so nothing overflows. The
    // source counts smax elements, the destination its capacity; equal addresses copy.
#if defined(__SIZEOF_INT128__)
    __extension__ typedef unsigned __int128 wide_t; // no sum below can wrap
#else
    static_assert(sizeof(uintptr_t) <= 4, "a wider type is needed below");
    typedef uint64_t wide_t; // 32-bit addresses: no sum below can wrap
#endif
    const wide_t d = dest, s = src;
    const bool overlap = (d > s && d < s + smax * f.width) || (s > d && s < d + dmax * f.width);
    if (overlap && family == copy)
        return {404, "overlap undefined", true};
    return {0, nullptr, false};
}

struct Call {
    std::string msg;
    void *ptr;
    errno_t error;
    std::vector<uint8_t> dest_alloc; // dest's allocation as the handler saw it
};

std::vector<Call> calls;
const uint8_t *watched = nullptr;
size_t watched_size = 0;

void recording_handler(const char *msg, void *ptr, errno_t error)
{
    calls.push_back({msg, ptr, error, std::vector<uint8_t>(watched, watched + watched_size)});
}

void fill_pattern(uint8_t *p, size_t n, uint8_t seed)
{
    for (size_t i = 0; i < n; ++i)
        p[i] = static_cast<uint8_t>(seed + i * 37);
}

void check(bool ok)
{
    if (!ok)
        abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool installed = (set_mem_constraint_handler_s(recording_handler), true);
    (void)installed;

    FuzzedDataProvider in(data, size);
    const size_t width_index = in.ConsumeIntegralInRange<size_t>(0, 2);
    const size_t w = size_t{1} << width_index;
    const uint64_t limit = kFunctions[copy][width_index].limit;
    const uint64_t dmax = consume_count(in, limit);
    const uint64_t smax = consume_count(in, limit);
    const bool dest_null = in.ConsumeIntegralInRange<int>(0, 15) == 0;
    const int src_where = in.ConsumeIntegralInRange<int>(0, 15); // 0 null, 1-3 own, else shared
    // Byte copies take any byte offset; element copies keep their elements aligned.
    const size_t pre = w * in.ConsumeIntegralInRange<size_t>(0, 100); // bytes before dest
    size_t src_off = w * in.ConsumeIntegralInRange<size_t>(0, 200); // from allocation start
    Family family = static_cast<Family>(in.ConsumeIntegralInRange<int>(0, 2));
    const uint32_t value = in.ConsumeIntegral<uint32_t>(); // a fill's value
    const size_t post = w * in.ConsumeIntegralInRange<size_t>(0, 100); // bytes after dest's room
    bool wide_char = in.ConsumeBool() && family != fill && w == sizeof(wchar_t);
    const int later = in.ConsumeIntegralInRange<int>(0, 2); // 1: a wipe, 2: a compare
    if (later != 0) {
        family = later == 1 ? zero : compare;
        wide_char = false;
    }
    const bool diff_null = (value & 15) == 0;
    const Function &f = later != 0        ? kLater[later - 1][width_index]
                        : wide_char ? kWideChar[family]
                                    : kFunctions[family][width_index];

    // dest's allocation: `pre` bytes, dest's writable region of at most 96 elements, `post`
    // bytes. A larger dmax is a claim the fuzzer cannot back with memory; such calls run only
    // when the model says they write no more than the allocation holds.
    const uint64_t room = dmax < 96 ? dmax : 96;
    const size_t alloc = pre + room * w + post;
    std::unique_ptr<uint8_t[]> dalloc(new uint8_t[alloc == 0 ? 1 : alloc]);
    fill_pattern(dalloc.get(), alloc, 11);
    uint8_t *dest = dest_null ? nullptr : dalloc.get() + pre;
    if (src_off > alloc)
        src_off = alloc; // at most one past the end

    // src: null, its own allocation of smax elements (at most 96), or inside dest's allocation.
    const uint64_t src_room = smax < 96 ? smax : 96;
    std::unique_ptr<uint8_t[]> salloc(new uint8_t[src_room * w + 1]);
    fill_pattern(salloc.get(), src_room * w, 201);
    const uint8_t *src = src_where == 0   ? nullptr
                         : src_where <= 3 ? salloc.get()
                                          : dalloc.get() + src_off;

    const Outcome expect = model(family, f, reinterpret_cast<uintptr_t>(dest), dmax,
                                 reinterpret_cast<uintptr_t>(src), smax, diff_null);

    // Skip what the caller could not legally ask: a destination claimed larger than it is, or a
    // source that does not hold smax elements.
    const uint64_t writes = expect.clears ? dmax : expect.status == 0 ? smax : 0;
    if (writes > room || (expect.status == 0 && family == compare && smax > room))
        return 0;
    if (expect.status == 0 && family != fill && family != zero) {
        const uint8_t *s_lo = src == salloc.get() ? salloc.get() : dalloc.get();
        const size_t s_size = src == salloc.get() ? src_room * w : alloc;
        if (smax > src_room || static_cast<size_t>(src - s_lo) + smax * w > s_size)
            return 0;
    }

    // The model's memory afterwards.
    std::vector<uint8_t> want_d(dalloc.get(), dalloc.get() + alloc);
    std::vector<uint8_t> want_s(salloc.get(), salloc.get() + src_room * w);
    // A fill's element, in memory order; a copy or a move clears with zeros.
    uint8_t element[4] = {};
    const uint8_t v8 = static_cast<uint8_t>(value);
    const uint16_t v16 = static_cast<uint16_t>(value);
    const void *const v = w == 1 ? static_cast<const void *>(&v8)
                          : w == 2 ? static_cast<const void *>(&v16)
                                   : &value;
    if (family == fill)
        memcpy(element, v, w);
    const auto set_elements = [&](uint64_t n) {
        for (uint64_t i = 0; i < n * w; ++i)
            want_d[pre + i] = element[i % w];
    };
    if (expect.clears)
        set_elements(dmax);
    // A compare's answer: the sign of the first differing element, as unsigned values.
    int want_diff = -1;
    if (expect.status == 0 && family == compare) {
        want_diff = 0;
        for (uint64_t i = 0; i < smax && want_diff == 0; ++i) {
            const auto element_at = [&](const uint8_t *p) -> uint32_t {
                uint16_t v16 = 0;
                uint32_t v32 = 0;
                if (w == 1)
                    return p[i];
                if (w == 2)
                    return (memcpy(&v16, p + 2 * i, 2), v16);
                return (memcpy(&v32, p + 4 * i, 4), v32);
            };
            const uint32_t a = element_at(dest), b = element_at(src);
            if (a != b)
                want_diff = a < b ? -1 : 1;
        }
    }
    if (expect.status == 0 && family == fill) {
        set_elements(smax);
    } else if (expect.status == 0 && family == compare) {
        // nothing written
    } else if (expect.status == 0 && family != zero) {
        const std::vector<uint8_t> tmp(src, src + smax * w);
        std::copy(tmp.begin(), tmp.end(), want_d.begin() + pre);
    }

    calls.clear();
    watched = dalloc.get();
    watched_size = alloc;
    int diff = 7;
    const errno_t got =
        call(family, w, wide_char, dest, dmax, src, smax, value, diff_null ? nullptr : &diff);

    check(got == expect.status);
    if (family == compare)
        check(diff == (diff_null ? 7 : want_diff));
    check(std::equal(want_d.begin(), want_d.end(), dalloc.get()));
    check(std::equal(want_s.begin(), want_s.end(), salloc.get()));
    if (expect.status == 0) {
        check(calls.empty());
    } else {
        check(calls.size() == 1);
        check(calls[0].msg == std::string(f.name) + ": " + expect.rule);
        check(calls[0].ptr == nullptr);
        check(calls[0].error == expect.status);
        check(calls[0].dest_alloc == want_d);
    }
    return 0;
}

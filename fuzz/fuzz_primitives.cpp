// Differential fuzzing of the seven primitives against plain reference models.
//
// The input picks the primitive, the offsets of dest and src in one arena (so that they overlap
// in either direction or not, at every alignment the element allows), the length and the fill
// value, and optionally a longer length and ranges set apart. The arena is allocated to end
// exactly where the furthest range ends, so an overrun by one byte lands in the sanitizer's
// redzone; afterwards every byte of the arena must equal the model's.

#include <checked_mem/checked_mem.h>
#include <checked_mem/detail/thresholds.h>

#include <fuzzer/FuzzedDataProvider.h>

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

enum class Prim { set, move, set16, set32, move8, move16, move32, count };

size_t width_of(Prim p)
{
    switch (p) {
    case Prim::set16:
    case Prim::move16:
        return 2;
    case Prim::set32:
    case Prim::move32:
        return 4;
    default:
        return 1;
    }
}

// The element of width w that the fill stores for value, as it lies in memory.
void store_element(uint8_t *at, size_t w, uint32_t value)
{
    const uint8_t v8 = static_cast<uint8_t>(value);
    const uint16_t v16 = static_cast<uint16_t>(value);
    memcpy(at, w == 1 ? static_cast<const void *>(&v8)
                      : w == 2 ? static_cast<const void *>(&v16) : &value, w);
}

bool is_fill(Prim p)
{
    return p == Prim::set || p == Prim::set16 || p == Prim::set32;
}

void run(Prim p, uint8_t *d, const uint8_t *s, uint32_t len, uint32_t value)
{
    // Offsets are multiples of the element size and the arena comes from operator new, so the
    // element pointers are suitably aligned.
    switch (p) {
    case Prim::set:
        mem_prim_set(d, len, static_cast<uint8_t>(value));
        break;
    case Prim::move:
        mem_prim_move(d, s, len);
        break;
    case Prim::set16:
        mem_prim_set16(reinterpret_cast<uint16_t *>(d), len, static_cast<uint16_t>(value));
        break;
    case Prim::set32:
        mem_prim_set32(reinterpret_cast<uint32_t *>(d), len, value);
        break;
    case Prim::move8:
        mem_prim_move8(d, s, len);
        break;
    case Prim::move16:
        mem_prim_move16(reinterpret_cast<uint16_t *>(d), reinterpret_cast<const uint16_t *>(s),
                        len);
        break;
    case Prim::move32:
        mem_prim_move32(reinterpret_cast<uint32_t *>(d), reinterpret_cast<const uint32_t *>(s),
                        len);
        break;
    case Prim::count:
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider in(data, size);
    const auto p = static_cast<Prim>(in.ConsumeIntegralInRange<int>(0, int(Prim::count) - 1));
    const size_t w = width_of(p);
    size_t d_off = w * in.ConsumeIntegralInRange<size_t>(0, 64);
    size_t s_off = w * in.ConsumeIntegralInRange<size_t>(0, 64);
    uint32_t len = in.ConsumeIntegralInRange<uint32_t>(0, 600);
    const uint32_t value = in.ConsumeIntegral<uint32_t>();
    // Read last, so that shorter inputs keep their meaning: a longer run that reaches the
    // kernels' long paths (300 bytes below the line lead's and rep movsb's thresholds, so that
    // the lengths span both sides of each, at every width), and ranges moved apart, by placing
    // the upper one past the end of the lower one.
    constexpr uint32_t kLongerBytes[] = {
        0, static_cast<uint32_t>(checked_mem::detail::kLineLeadFrom - 300),
        static_cast<uint32_t>(checked_mem::detail::kRepMovsbFrom - 300)};
    len += kLongerBytes[in.ConsumeIntegralInRange<int>(0, 2)] / static_cast<uint32_t>(w);
    if (in.ConsumeBool()) {
        if (d_off < s_off)
            s_off += len * w;
        else
            d_off += len * w;
    }

    const size_t d_end = d_off + len * w;
    const size_t s_end = is_fill(p) ? 0 : s_off + len * w;
    const size_t n = std::max({d_end, s_end, size_t{1}});
    std::unique_ptr<uint8_t[]> arena(new uint8_t[n]);
    for (size_t i = 0; i < n; ++i)
        arena[i] = static_cast<uint8_t>(i * 131 + 7);

    // The model: a plain fill, or a copy through a temporary buffer.
    std::vector<uint8_t> expected(arena.get(), arena.get() + n);
    if (is_fill(p)) {
        for (size_t i = 0; i < len; ++i)
            store_element(&expected[d_off + i * w], w, value);
    } else {
        std::vector<uint8_t> tmp(expected.begin() + s_off, expected.begin() + s_end);
        std::copy(tmp.begin(), tmp.end(), expected.begin() + d_off);
    }

    run(p, arena.get() + d_off, arena.get() + s_off, len, value);
    if (memcmp(arena.get(), expected.data(), n) != 0)
        abort();
    return 0;
}

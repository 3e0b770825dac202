// checked_mem for C++20: checked copies, moves and fills over spans and contiguous ranges, whose
// capacities come from the containers themselves, never from a hand-written number.
//
// Every function calls the C function of the element's width and returns its status, with the
// same handler call: wchar_t copies and moves go to wmemcpy_s/wmemmove_s; other elements of 2 or
// 4 bytes aligned to their size go to memcpy16_s/memcpy32_s (memmove16_s/memmove32_s, and for
// every such element, wchar_t too, memset16_s/memset32_s) with element counts; every other
// trivially copyable type goes to the byte functions with the counts in bytes. dmax is
// dest.size() and smax src.size(). scoped_handler installs a handler for the calling thread for
// the length of a scope. Header-only; nothing throws or allocates.
#ifndef CHECKED_MEM_CHECKED_MEM_HPP
#define CHECKED_MEM_CHECKED_MEM_HPP

#if !defined(__cplusplus) || __cplusplus < 202002L
#error "<checked_mem/checked_mem.hpp> requires C++20: compile with -std=c++20 or later"
#if defined(__cplusplus)
// Declarations of the interface's names alone, so that the error above is the only one a
// compiler reports: the code that uses them would draw an error of its own for each name.
#include <checked_mem/checked_mem.h>
namespace checked_mem {
template <class... A>
errno_t copy(A &&...) noexcept;
template <class... A>
errno_t move(A &&...) noexcept;
template <class... A>
errno_t fill(A &&...) noexcept;
template <class... A>
errno_t zero(A &&...) noexcept;
template <class... A>
errno_t compare(A &&...) noexcept;
class scoped_handler {
public:
    explicit scoped_handler(constraint_handler_t) noexcept;
    ~scoped_handler();
};
} // namespace checked_mem
#endif
#else

#include <checked_mem/checked_mem.h>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <ranges>
#include <span>
#include <type_traits>

// The spans' members that this header calls, safe from a user's macros of the same names (its
// parameters and locals all start with checked_mem_); the macros are back after the header.
#pragma push_macro("size")
#pragma push_macro("data")
#undef size
#undef data

namespace checked_mem {

// What the functions copy, move and fill: any trivially copyable, writable object type.
template <class T>
concept element = std::is_trivially_copyable_v<T> && !std::is_const_v<T> && !std::is_volatile_v<T>;

namespace detail {

// The width in bits of the C functions that handle T: 16 or 32 for elements of that size and
// alignment (the element functions need aligned elements), 8 (the byte functions) otherwise.
template <class T>
inline constexpr int width_of = sizeof(T) == 2 && alignof(T) >= 2   ? 16
                             : sizeof(T) == 4 && alignof(T) >= 4 ? 32
                                                                 : 8;

// A count of T in bytes, for the byte functions. A product beyond rsize_t saturates instead of
// wrapping, so that it stays above the limit and is reported as the broken rule it is.
template <class T>
constexpr rsize_t bytes_of(std::size_t checked_mem_count) noexcept
{
    constexpr rsize_t checked_mem_largest = ~rsize_t{0};
    // std::size_t may be narrower than rsize_t: multiply in rsize_t.
    const rsize_t checked_mem_n = checked_mem_count;
    return checked_mem_n > checked_mem_largest / sizeof(T) ? checked_mem_largest
                                                           : checked_mem_n * sizeof(T);
}

enum class kind { copy, move };

template <kind K, class T>
errno_t transfer(T *checked_mem_dest, std::size_t checked_mem_dn, const T *checked_mem_src,
                 std::size_t checked_mem_sn) noexcept
{
    if constexpr (std::is_same_v<T, wchar_t>) {
        if constexpr (K == kind::copy)
            return CHECKED_MEM_NATIVE(wmemcpy_s)(
                checked_mem_dest, checked_mem_dn, checked_mem_src, checked_mem_sn);
        else
            return CHECKED_MEM_NATIVE(wmemmove_s)(
                checked_mem_dest, checked_mem_dn, checked_mem_src, checked_mem_sn);
    } else if constexpr (width_of<T> == 16) {
        auto *checked_mem_d = reinterpret_cast<uint16_t *>(checked_mem_dest);
        auto *checked_mem_s = reinterpret_cast<const uint16_t *>(checked_mem_src);
        if constexpr (K == kind::copy)
            return CHECKED_MEM_NATIVE(memcpy16_s)(
                checked_mem_d, checked_mem_dn, checked_mem_s, checked_mem_sn);
        else
            return CHECKED_MEM_NATIVE(memmove16_s)(
                checked_mem_d, checked_mem_dn, checked_mem_s, checked_mem_sn);
    } else if constexpr (width_of<T> == 32) {
        auto *checked_mem_d = reinterpret_cast<uint32_t *>(checked_mem_dest);
        auto *checked_mem_s = reinterpret_cast<const uint32_t *>(checked_mem_src);
        if constexpr (K == kind::copy)
            return CHECKED_MEM_NATIVE(memcpy32_s)(
                checked_mem_d, checked_mem_dn, checked_mem_s, checked_mem_sn);
        else
            return CHECKED_MEM_NATIVE(memmove32_s)(
                checked_mem_d, checked_mem_dn, checked_mem_s, checked_mem_sn);
    } else if constexpr (K == kind::copy) {
        return CHECKED_MEM_NATIVE(memcpy_s)(
            checked_mem_dest, bytes_of<T>(checked_mem_dn), checked_mem_src,
            bytes_of<T>(checked_mem_sn));
    } else {
        return CHECKED_MEM_NATIVE(memmove_s)(
            checked_mem_dest, bytes_of<T>(checked_mem_dn), checked_mem_src,
            bytes_of<T>(checked_mem_sn));
    }
}

template <std::size_t DE, std::size_t SE>
inline constexpr bool fits = DE == std::dynamic_extent || SE == std::dynamic_extent || SE <= DE;

// A range that can be a destination: contiguous, sized, of writable elements, and not a
// temporary container that would die with the call (a span or an lvalue is fine).
template <class R>
concept destination = std::ranges::contiguous_range<R> && std::ranges::sized_range<R> &&
                      std::ranges::borrowed_range<R> && element<std::ranges::range_value_t<R>> &&
                      !std::is_const_v<std::remove_reference_t<std::ranges::range_reference_t<R>>>;

// A range that can be the source for a destination of T.
template <class R, class T>
concept source_of = std::ranges::contiguous_range<R> && std::ranges::sized_range<R> &&
                    std::same_as<std::remove_cv_t<std::ranges::range_value_t<R>>, T>;

// The span of a range, keeping a static extent where the range has one (arrays, std::array,
// static spans).
template <class R>
constexpr auto span_of(R &&checked_mem_r) noexcept
{
    return std::span(std::forward<R>(checked_mem_r));
}
template <class T, class R>
constexpr auto const_span_of(R &&checked_mem_r) noexcept
{
    using S = decltype(std::span(std::forward<R>(checked_mem_r)));
    return std::span<const T, S::extent>(std::forward<R>(checked_mem_r));
}

} // namespace detail

// Copies src into dest: memcpy_s (or memcpy16_s, memcpy32_s, wmemcpy_s) with dmax dest.size()
// and smax src.size(), in elements or bytes as the width requires. Overlapping ranges are
// refused.
// Static extents where src cannot fit dest do not compile.
template <element T, std::size_t DE, std::size_t SE>
[[nodiscard]] errno_t copy(std::span<T, DE> checked_mem_dest,
                           std::span<const T, SE> checked_mem_src) noexcept
{
    static_assert(detail::fits<DE, SE>, "checked_mem::copy: the source cannot fit the destination");
    return detail::transfer<detail::kind::copy>(checked_mem_dest.data(), checked_mem_dest.size(),
                                                checked_mem_src.data(), checked_mem_src.size());
}

// As copy, through memmove_s (memmove16_s, memmove32_s, wmemmove_s): overlapping ranges are
// moved exactly.
template <element T, std::size_t DE, std::size_t SE>
[[nodiscard]] errno_t move(std::span<T, DE> checked_mem_dest,
                           std::span<const T, SE> checked_mem_src) noexcept
{
    static_assert(detail::fits<DE, SE>, "checked_mem::move: the source cannot fit the destination");
    return detail::transfer<detail::kind::move>(checked_mem_dest.data(), checked_mem_dest.size(),
                                                checked_mem_src.data(), checked_mem_src.size());
}

// Sets every element of dest to value: memset_s (or memset16_s, memset32_s) with dmax and n both
// dest.size(). There is a checked fill for 1-byte elements and for 2- and 4-byte elements
// aligned to their size only; other element types do not compile.
template <element T, std::size_t DE>
[[nodiscard]] errno_t fill(std::span<T, DE> checked_mem_dest,
                           std::type_identity_t<T> checked_mem_value) noexcept
{
    static_assert(sizeof(T) == 1 || detail::width_of<T> != 8,
                  "checked_mem::fill: elements must be 1 byte, or 2 or 4 bytes aligned to their "
                  "size");
    if constexpr (sizeof(T) == 1)
        return ::memset_s(checked_mem_dest.data(), checked_mem_dest.size(),
                          std::bit_cast<unsigned char>(checked_mem_value), checked_mem_dest.size());
    else if constexpr (detail::width_of<T> == 16)
        return ::memset16_s(reinterpret_cast<uint16_t *>(checked_mem_dest.data()),
                            checked_mem_dest.size(), std::bit_cast<uint16_t>(checked_mem_value),
                            checked_mem_dest.size());
    else
        return ::memset32_s(reinterpret_cast<uint32_t *>(checked_mem_dest.data()),
                            checked_mem_dest.size(), std::bit_cast<uint32_t>(checked_mem_value),
                            checked_mem_dest.size());
}

// Sets every element of dest to zero: memzero_s (or memzero16_s, memzero32_s) with dmax
// dest.size(), in elements or bytes as the width requires. Never removed by the compiler, so
// it wipes secrets. An empty dest is refused ("dmax is 0"), as the C function refuses it.
template <element T, std::size_t DE>
[[nodiscard]] errno_t zero(std::span<T, DE> checked_mem_dest) noexcept
{
    if constexpr (detail::width_of<T> == 16)
        return ::memzero16_s(reinterpret_cast<uint16_t *>(checked_mem_dest.data()),
                             checked_mem_dest.size());
    else if constexpr (detail::width_of<T> == 32)
        return ::memzero32_s(reinterpret_cast<uint32_t *>(checked_mem_dest.data()),
                             checked_mem_dest.size());
    else
        return ::memzero_s(checked_mem_dest.data(), detail::bytes_of<T>(checked_mem_dest.size()));
}

// Compares the elements of src with the first src.size() of dest, in time that depends on the
// sizes alone: memcmp_s (or memcmp16_s, memcmp32_s) with dmax dest.size() and smax src.size().
// diff becomes -1, 0 or 1 as the first differing element of dest is smaller, none differs, or
// it is larger (elements of the byte functions: their first differing byte); on a broken rule
// it is -1. Static extents where src is longer than dest do not compile.
template <element T, std::size_t DE, std::size_t SE>
[[nodiscard]] errno_t compare(std::span<const T, DE> checked_mem_dest,
                              std::span<const T, SE> checked_mem_src,
                              int &checked_mem_diff) noexcept
{
    static_assert(detail::fits<DE, SE>, "checked_mem::compare: the source is longer than dest");
    if constexpr (detail::width_of<T> == 16)
        return ::memcmp16_s(reinterpret_cast<const uint16_t *>(checked_mem_dest.data()),
                            checked_mem_dest.size(),
                            reinterpret_cast<const uint16_t *>(checked_mem_src.data()),
                            checked_mem_src.size(), &checked_mem_diff);
    else if constexpr (detail::width_of<T> == 32)
        return ::memcmp32_s(reinterpret_cast<const uint32_t *>(checked_mem_dest.data()),
                            checked_mem_dest.size(),
                            reinterpret_cast<const uint32_t *>(checked_mem_src.data()),
                            checked_mem_src.size(), &checked_mem_diff);
    else
        return ::memcmp_s(checked_mem_dest.data(), detail::bytes_of<T>(checked_mem_dest.size()),
                          checked_mem_src.data(), detail::bytes_of<T>(checked_mem_src.size()),
                          &checked_mem_diff);
}

// The same for arrays, std::array, std::vector and any other contiguous sized range, so that no
// caller spells a span: checked_mem::copy(dest_array, src_vector).
template <detail::destination D, detail::source_of<std::ranges::range_value_t<D>> S>
[[nodiscard]] errno_t copy(D &&checked_mem_dest, S &&checked_mem_src) noexcept
{
    using T = std::ranges::range_value_t<D>;
    return checked_mem::copy(detail::span_of(std::forward<D>(checked_mem_dest)),
                             detail::const_span_of<T>(std::forward<S>(checked_mem_src)));
}

template <detail::destination D, detail::source_of<std::ranges::range_value_t<D>> S>
[[nodiscard]] errno_t move(D &&checked_mem_dest, S &&checked_mem_src) noexcept
{
    using T = std::ranges::range_value_t<D>;
    return checked_mem::move(detail::span_of(std::forward<D>(checked_mem_dest)),
                             detail::const_span_of<T>(std::forward<S>(checked_mem_src)));
}

template <detail::destination D>
[[nodiscard]] errno_t fill(D &&checked_mem_dest,
                           std::ranges::range_value_t<D> checked_mem_value) noexcept
{
    return checked_mem::fill(detail::span_of(std::forward<D>(checked_mem_dest)), checked_mem_value);
}

template <detail::destination D>
[[nodiscard]] errno_t zero(D &&checked_mem_dest) noexcept
{
    return checked_mem::zero(detail::span_of(std::forward<D>(checked_mem_dest)));
}

template <std::ranges::contiguous_range D,
          detail::source_of<std::remove_cv_t<std::ranges::range_value_t<D>>> S>
    requires std::ranges::sized_range<D> && element<std::ranges::range_value_t<D>>
[[nodiscard]] errno_t compare(D &&checked_mem_dest, S &&checked_mem_src,
                              int &checked_mem_diff) noexcept
{
    using T = std::ranges::range_value_t<D>;
    return checked_mem::compare(detail::const_span_of<T>(std::forward<D>(checked_mem_dest)),
                                detail::const_span_of<T>(std::forward<S>(checked_mem_src)),
                                checked_mem_diff);
}

// Installs a handler in the calling thread's own slot for the object's lifetime: every broken
// rule on this thread in the meantime goes to it (a null handler: to the process-wide one). The
// destructor puts back what the slot held before, so nested scopes restore in order:
//
//     checked_mem::scoped_handler guard{my_logging_handler};
//
// It belongs to the thread and the scope that made it, so it can be neither copied nor moved;
// it must end on its own thread, after every scoped_handler made on that thread after it.
class scoped_handler {
public:
    [[nodiscard]] explicit scoped_handler(constraint_handler_t checked_mem_handler) noexcept
        : previous_(::set_thread_mem_constraint_handler_s(checked_mem_handler))
    {
    }
    ~scoped_handler() { ::set_thread_mem_constraint_handler_s(previous_); }

    scoped_handler(const scoped_handler &) = delete;
    scoped_handler(scoped_handler &&) = delete;
    scoped_handler &operator=(const scoped_handler &) = delete;
    scoped_handler &operator=(scoped_handler &&) = delete;

private:
    constraint_handler_t previous_;
};

} // namespace checked_mem

#pragma pop_macro("data")
#pragma pop_macro("size")

#endif // C++20

#endif // CHECKED_MEM_CHECKED_MEM_HPP

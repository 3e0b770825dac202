// Every template of <checked_mem/checked_mem.hpp> instantiated at every width, and every C
// function called from C++, so that the headers (and, with CHECKED_MEM_FORTIFY, the wrappers)
// are compiled as C++ under the strictest warnings. Sizes come from the caller, so the calls
// themselves give the compiler nothing to warn about.
#include <checked_mem/checked_mem.h>
#include <checked_mem/checked_mem.hpp>

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {
// Three bytes: copied and moved by the byte functions with the counts in bytes.
struct rgb {
    unsigned char r, g, b;
};
} // namespace

void report(const char *msg, void *ptr, errno_t error);

errno_t use_every_function(std::vector<uint32_t> &words_in, std::string &text,
                           std::wstring &wide_text, std::span<uint16_t> halves_in,
                           std::span<std::byte> raw, rsize_t n);

errno_t use_every_function(std::vector<uint32_t> &words_in, std::string &text,
                           std::wstring &wide_text, std::span<uint16_t> halves_in,
                           std::span<std::byte> raw, rsize_t n)
{
    const checked_mem::scoped_handler guard{report};
    std::array<uint32_t, 8> words{};
    std::array<uint16_t, 8> halves{};
    std::array<float, 4> floats{};
    char chars[16] = {};
    unsigned char bytes[16] = {};
    rgb pixels[4] = {};
    const rgb two_pixels[2] = {};
    errno_t r = MEM_OK;

    r |= checked_mem::copy(words, words_in);
    r |= checked_mem::move(words_in, words);
    r |= checked_mem::fill(words, 7u);
    r |= checked_mem::fill(floats, 1.5f);
    r |= checked_mem::copy(floats, std::span<const float>(floats).last(2));
    r |= checked_mem::copy(halves, halves_in);
    r |= checked_mem::move(halves_in, halves);
    r |= checked_mem::fill(halves_in, uint16_t{3});
    r |= checked_mem::copy(text, std::string_view("abc"));
    r |= checked_mem::fill(text, 'x');
    r |= checked_mem::copy(chars, text);
    r |= checked_mem::copy(std::span(bytes), std::span<const unsigned char>(bytes).first(4));
    r |= checked_mem::move(std::span(bytes).subspan(1), std::span<const unsigned char, 4>(bytes, 4));
    r |= checked_mem::fill(bytes, static_cast<unsigned char>(1));
    r |= checked_mem::fill(raw, std::byte{0x5A});
    r |= checked_mem::copy(wide_text, std::wstring_view(L"abc"));
    r |= checked_mem::move(wide_text, std::wstring_view(L"ab"));
    r |= checked_mem::fill(wide_text, L'x');
    r |= checked_mem::copy(pixels, two_pixels);
    r |= checked_mem::move(pixels, two_pixels);

    r |= memcpy_s(bytes, sizeof bytes, text.data(), n);
    r |= memmove_s(bytes, sizeof bytes, bytes + 1, n);
    r |= memset_s(bytes, sizeof bytes, 0, n);
    r |= memcpy16_s(halves.data(), halves.size(), halves_in.data(), n);
    r |= memmove16_s(halves.data(), halves.size(), halves_in.data(), n);
    r |= memset16_s(halves.data(), halves.size(), 1, n);
    r |= memcpy32_s(words.data(), words.size(), words_in.data(), n);
    r |= memmove32_s(words.data(), words.size(), words_in.data(), n);
    r |= memset32_s(words.data(), words.size(), 1, n);
    wchar_t wide[8] = {};
    r |= wmemcpy_s(wide, 8, wide_text.data(), n);
    r |= wmemmove_s(wide, 8, wide + 1, n);
    return r;
}

// Every template of <checked_mem/checked_mem.hpp> instantiated at every width, and every C
// function called from C++, so that the headers (and, with CHECKED_MEM_FORTIFY, the wrappers)
// are compiled as C++ under the strictest warnings. Sizes come from the caller, so the calls
// themselves give the compiler nothing to warn about. Its own names are none of the user's names
// that the test defines before the headers.
#include <checked_mem/checked_mem.h>
#include <checked_mem/checked_mem.hpp>

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {
// Three octets: copied and moved by the byte functions with the counts in octets.
struct rgb {
    unsigned char r, g, b;
};
} // namespace

void report(const char *text, void *pointer, errno_t status);

errno_t use_every_function(std::vector<uint32_t> &words_in, std::string &text,
                           std::wstring &wide_text, std::span<uint16_t> halves_in,
                           std::span<std::byte> raw, rsize_t length);

errno_t use_every_function(std::vector<uint32_t> &words_in, std::string &text,
                           std::wstring &wide_text, std::span<uint16_t> halves_in,
                           std::span<std::byte> raw, rsize_t length)
{
    const checked_mem::scoped_handler guard{report};
    std::array<uint32_t, 8> words{};
    std::array<uint16_t, 8> halves{};
    std::array<float, 4> floats{};
    char chars[16] = {};
    unsigned char octets[16] = {};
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
    r |= checked_mem::copy(std::span(octets), std::span<const unsigned char>(octets).first(4));
    r |= checked_mem::move(std::span(octets).subspan(1), std::span<const unsigned char, 4>(octets, 4));
    r |= checked_mem::fill(octets, static_cast<unsigned char>(1));
    r |= checked_mem::fill(raw, std::byte{0x5A});
    r |= checked_mem::copy(wide_text, std::wstring_view(L"abc"));
    r |= checked_mem::move(wide_text, std::wstring_view(L"ab"));
    r |= checked_mem::fill(wide_text, L'x');
    r |= checked_mem::copy(pixels, two_pixels);
    r |= checked_mem::move(pixels, two_pixels);
    r |= checked_mem::zero(words);
    r |= checked_mem::zero(halves_in);
    r |= checked_mem::zero(octets);
    r |= checked_mem::zero(pixels);
    int sign = 0;
    r |= checked_mem::compare(words, words_in, sign);
    r |= checked_mem::compare(halves_in, halves, sign);
    r |= checked_mem::compare(text, std::string_view("abc"), sign);
    r |= checked_mem::compare(pixels, two_pixels, sign);

    r |= memcpy_s(octets, sizeof octets, &text[0], length);
    r |= memmove_s(octets, sizeof octets, octets + 1, length);
    r |= memset_s(octets, sizeof octets, 0, length);
    r |= memcpy16_s(&halves[0], 8, &halves_in[0], length);
    r |= memmove16_s(&halves[0], 8, &halves_in[0], length);
    r |= memset16_s(&halves[0], 8, 1, length);
    r |= memcpy32_s(&words[0], 8, &words_in[0], length);
    r |= memmove32_s(&words[0], 8, &words_in[0], length);
    r |= memset32_s(&words[0], 8, 1, length);
    wchar_t wide[8] = {};
    r |= wmemcpy_s(wide, 8, &wide_text[0], length);
    r |= wmemmove_s(wide, 8, wide + 1, length);
    r |= memzero_s(octets, sizeof octets);
    r |= memzero16_s(&halves[0], 8);
    r |= memzero32_s(&words_in[0], length);
    r |= memcmp_s(octets, sizeof octets, &text[0], length, &sign);
    r |= memcmp16_s(&halves[0], 8, &halves_in[0], length, &sign);
    r |= memcmp32_s(&words_in[0], length, &words[0], length, &sign);
    return r | sign;
}

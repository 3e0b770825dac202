/* Every declaration of <checked_mem/checked_mem.h> in use, so that whatever the header (and, with
 * CHECKED_MEM_FORTIFY, its wrappers) expands to is compiled under the strictest warnings. The
 * sizes come from the caller, so the calls themselves give the compiler nothing to warn about.
 * Its own names are none of the user's names that the test defines before the header. */
#include <checked_mem/checked_mem.h>

static void count_report(const char *text, void *pointer, errno_t status)
{
    (void)text;
    (void)pointer;
    (void)status;
}

errno_t use_every_function(void *bytes_out, uint16_t *halves_out, uint32_t *words_out,
                           wchar_t *wide_out, rsize_t length);

errno_t use_every_function(void *bytes_out, uint16_t *halves_out, uint32_t *words_out,
                           wchar_t *wide_out, rsize_t length)
{
    unsigned char octets[64];
    uint16_t halves[32];
    uint32_t words[16];
    wchar_t wide[16];
    errno_t r = MEM_OK;
    const constraint_handler_t previous = set_mem_constraint_handler_s(count_report);
    const constraint_handler_t previous_own = set_thread_mem_constraint_handler_s(count_report);
    (void)set_constraint_handler_s(count_report);

    /* Known destinations (the fortified wrappers compare dmax with them) and unknown ones. */
    r |= memset_s(octets, sizeof octets, 0xA5, length);
    r |= memset16_s(halves, 32, 0xA5A5, length);
    r |= memset32_s(words, 16, 0xA5A5A5A5u, length);
    r |= memcpy_s(bytes_out, length, octets, length);
    r |= memcpy16_s(halves_out, length, halves, length);
    r |= memcpy32_s(words_out, length, words, length);
    r |= memmove_s(octets, sizeof octets, octets + 1, length);
    r |= memmove16_s(halves, 32, halves + 1, length);
    r |= memmove32_s(words, 16, words + 1, length);
    r |= wmemcpy_s(wide, 16, wide_out, length);
    r |= wmemmove_s(wide, 16, wide + 1, length);
    r |= wmemcpy_s(wide_out, length, wide, length);
    r |= memset_s(bytes_out, length, 0, length);
    r |= memcpy_s(octets, sizeof octets, bytes_out, length);
    r |= memcpy16_s(halves, 32, halves_out, length);
    r |= memcpy32_s(words, 16, words_out, length);
    r |= memzero_s(octets, sizeof octets);
    r |= memzero16_s(halves, 32);
    r |= memzero32_s(words, 16);
    r |= memzero_s(bytes_out, length);
    r |= memzero16_s(halves_out, length);
    r |= memzero32_s(words_out, length);
    {
        int sign = 0;
        r |= memcmp_s(octets, sizeof octets, bytes_out, length, &sign);
        r |= memcmp16_s(halves, 32, halves_out, length, &sign);
        r |= memcmp32_s(words_out, length, words, length, &sign);
        r |= sign;
    }

    mem_prim_set(octets, 64, 0);
    mem_prim_set16(halves, 32, 0);
    mem_prim_set32(words, 16, 0);
    mem_prim_move(bytes_out, octets, 64);
    mem_prim_move8(octets, bytes_out, 64);
    mem_prim_move16(halves_out, halves, 32);
    mem_prim_move32(words_out, words, 16);

    invoke_safe_mem_constraint_handler("header_hygiene: report", 0, MEM_EBOUNDS);
    ignore_handler_s("header_hygiene: ignored", 0, MEM_EZEROLEN);
    (void)set_thread_mem_constraint_handler_s(previous_own);
    (void)set_mem_constraint_handler_s(previous);
    if (r == MEM_ENULLPTR + MEM_EOVERLAP + MAX_MEM_BYTES + MAX_MEM_ELEMS16 + MAX_MEM_ELEMS32 ||
        length > RSIZE_MAX)
        abort_handler_s("header_hygiene: never", 0, r);
    return r + CHECKED_MEM_VERSION_MAJOR + CHECKED_MEM_VERSION_MINOR + CHECKED_MEM_VERSION_PATCH;
}

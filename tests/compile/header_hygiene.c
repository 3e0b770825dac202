/* Every declaration of <checked_mem/checked_mem.h> in use, so that whatever the header (and, with
 * CHECKED_MEM_FORTIFY, its wrappers) expands to is compiled under the strictest warnings. The
 * sizes come from the caller, so the calls themselves give the compiler nothing to warn about. */
#include <checked_mem/checked_mem.h>

static void count_report(const char *msg, void *ptr, errno_t error)
{
    (void)msg;
    (void)ptr;
    (void)error;
}

errno_t use_every_function(void *bytes_out, uint16_t *halves_out, uint32_t *words_out,
                           wchar_t *wide_out, rsize_t n);

errno_t use_every_function(void *bytes_out, uint16_t *halves_out, uint32_t *words_out,
                           wchar_t *wide_out, rsize_t n)
{
    unsigned char bytes[64];
    uint16_t halves[32];
    uint32_t words[16];
    wchar_t wide[16];
    errno_t r = MEM_OK;
    const constraint_handler_t previous = set_mem_constraint_handler_s(count_report);
    const constraint_handler_t previous_own = set_thread_mem_constraint_handler_s(count_report);
    (void)set_constraint_handler_s(count_report);

    /* Known destinations (the fortified wrappers compare dmax with them) and unknown ones. */
    r |= memset_s(bytes, sizeof bytes, 0xA5, n);
    r |= memset16_s(halves, 32, 0xA5A5, n);
    r |= memset32_s(words, 16, 0xA5A5A5A5u, n);
    r |= memcpy_s(bytes_out, n, bytes, n);
    r |= memcpy16_s(halves_out, n, halves, n);
    r |= memcpy32_s(words_out, n, words, n);
    r |= memmove_s(bytes, sizeof bytes, bytes + 1, n);
    r |= memmove16_s(halves, 32, halves + 1, n);
    r |= memmove32_s(words, 16, words + 1, n);
    r |= wmemcpy_s(wide, 16, wide_out, n);
    r |= wmemmove_s(wide, 16, wide + 1, n);
    r |= wmemcpy_s(wide_out, n, wide, n);
    r |= memset_s(bytes_out, n, 0, n);
    r |= memcpy_s(bytes, sizeof bytes, bytes_out, n);
    r |= memcpy16_s(halves, 32, halves_out, n);
    r |= memcpy32_s(words, 16, words_out, n);

    mem_prim_set(bytes, 64, 0);
    mem_prim_set16(halves, 32, 0);
    mem_prim_set32(words, 16, 0);
    mem_prim_move(bytes_out, bytes, 64);
    mem_prim_move8(bytes, bytes_out, 64);
    mem_prim_move16(halves_out, halves, 32);
    mem_prim_move32(words_out, words, 16);

    invoke_safe_mem_constraint_handler("header_hygiene: report", 0, MEM_EBOUNDS);
    ignore_handler_s("header_hygiene: ignored", 0, MEM_EZEROLEN);
    (void)set_thread_mem_constraint_handler_s(previous_own);
    (void)set_mem_constraint_handler_s(previous);
    if (r == MEM_ENULLPTR + MEM_EOVERLAP + MAX_MEM_BYTES + MAX_MEM_ELEMS16 + MAX_MEM_ELEMS32 ||
        n > RSIZE_MAX)
        abort_handler_s("header_hygiene: never", 0, r);
    return r + CHECKED_MEM_VERSION_MAJOR + CHECKED_MEM_VERSION_MINOR + CHECKED_MEM_VERSION_PATCH;
}

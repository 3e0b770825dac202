/* The public header as C11: the constants work in #if, the types have their sizes, and a C
 * program calls the library, the wide-character functions too, with handlers of its own, the
 * process-wide one and its thread's. */
#include <checked_mem/checked_mem.h>

#include <stdio.h>
#include <string.h>
#include <wchar.h>

#if MEM_OK != 0 || MEM_ENULLPTR != 400 || MEM_EZEROLEN != 401 || MEM_EBOUNDS != 403 || \
    MEM_EOVERLAP != 404
#error "status codes"
#endif
#if MAX_MEM_BYTES != 268435456 || MAX_MEM_ELEMS16 != 134217728 || MAX_MEM_ELEMS32 != 67108864
#error "limits"
#endif
#if RSIZE_MAX != MAX_MEM_BYTES
#error "RSIZE_MAX is the byte limit where the platform does not define it"
#endif

_Static_assert(sizeof(errno_t) == 4 && (errno_t)-1 < 0, "errno_t is signed 32-bit");
_Static_assert(sizeof(rsize_t) == 8 && (rsize_t)-1 > 0, "rsize_t is unsigned 64-bit");

static int failures;
static char seen[64];

static void handler(const char *msg, void *ptr, errno_t error)
{
    (void)ptr;
    (void)error;
    snprintf(seen, sizeof seen, "%s", msg);
}

static void thread_handler(const char *msg, void *ptr, errno_t error)
{
    (void)ptr;
    (void)error;
    snprintf(seen, sizeof seen, "thread: %s", msg);
}

/* A size the compiler cannot see: breaking a rule on purpose draws no warning from the
 * declarations' access attributes. */
static rsize_t unseen(rsize_t n)
{
    volatile rsize_t v = n;
    return v;
}

/* The declarations never let the compiler assume a pointer is non-null: the null test after a
 * call with a null dest must survive optimisation. */
static int __attribute__((noinline)) still_null_after_call(char *dest)
{
    (void)memcpy_s(dest, 8, "abc", 4);
    return dest == NULL;
}

#define CHECK(cond)                                                                    \
    do {                                                                               \
        if (!(cond)) {                                                                 \
            fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond);   \
            ++failures;                                                                \
        }                                                                              \
    } while (0)

int main(void)
{
    char dest[8] = "xxxxxxx";
    const char src[8] = "abcdefg";
    constraint_handler_t old = set_mem_constraint_handler_s(handler);

    CHECK(old == NULL);
    CHECK(memcpy_s(dest, sizeof dest, src, sizeof src) == MEM_OK);
    CHECK(strcmp(dest, "abcdefg") == 0);
    CHECK(memcpy_s(dest, sizeof dest, src, unseen(sizeof dest + 1)) == MEM_EBOUNDS);
    CHECK(strcmp(seen, "memcpy_s: smax exceeds dmax") == 0);
    CHECK(dest[0] == 0 && dest[7] == 0);
    CHECK(still_null_after_call((char *)(uintptr_t)unseen(0)));
    CHECK(strcmp(seen, "memcpy_s: dest is NULL") == 0);

    {
        wchar_t wide[8] = L"wxyz";
        CHECK(wmemcpy_s(wide, 8, L"abc", 4) == MEM_OK);
        CHECK(wcscmp(wide, L"abc") == 0);
        CHECK(wmemmove_s(wide + 1, 7, wide, 4) == MEM_OK);
        CHECK(wcscmp(wide, L"aabc") == 0);
        CHECK(wmemcpy_s(wide + 1, 7, wide, 4) == MEM_EOVERLAP);
        CHECK(strcmp(seen, "wmemcpy_s: overlap undefined") == 0);
        CHECK(wide[0] == L'a' && wide[1] == 0 && wide[7] == 0);
    }

    /* The thread's handler comes first; null empties its slot. set_constraint_handler_s is the
     * process-wide slot. */
    CHECK(set_thread_mem_constraint_handler_s(thread_handler) == NULL);
    CHECK(memcpy_s(dest, sizeof dest, src, unseen(0)) == MEM_EZEROLEN);
    CHECK(strcmp(seen, "thread: memcpy_s: smax is 0") == 0);
    CHECK(set_thread_mem_constraint_handler_s(NULL) == thread_handler);
    CHECK(set_constraint_handler_s(NULL) == handler);
    CHECK(set_mem_constraint_handler_s(handler) == ignore_handler_s);
    CHECK(memcpy_s(dest, sizeof dest, src, unseen(0)) == MEM_EZEROLEN);
    CHECK(strcmp(seen, "memcpy_s: smax is 0") == 0);
    return failures == 0 ? 0 : 1;
}

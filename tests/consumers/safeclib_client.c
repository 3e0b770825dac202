/* A consumer written as code against another bounds-checking library is: its header names, EOK
 * checks, a key wiped with memzero_s, a MAC compared with memcmp_s, copies of zero bytes that
 * must succeed, and the status names of a refused call. */
#include <safe_lib.h>
#include <safe_mem_lib.h>

#include <stdio.h>

static int reports;

static void count(const char *msg, void *ptr, errno_t error)
{
    (void)msg;
    (void)ptr;
    (void)error;
    ++reports;
}

/* A length the compiler cannot see, as a received message's is. */
static rsize_t received(rsize_t n)
{
    volatile rsize_t v = n;
    return v;
}

static int check(int ok, const char *what)
{
    if (!ok)
        fprintf(stderr, "safeclib client: %s\n", what);
    return ok;
}

int main(void)
{
    unsigned char key[32], copy[32], mac[16], expected[16];
    unsigned char zeros[sizeof key] = {0};
    int diff = 7, ok = 1;

    set_mem_constraint_handler_s(count);
    for (unsigned i = 0; i < sizeof key; ++i)
        key[i] = (unsigned char)(0xa5 ^ i);
    for (unsigned i = 0; i < sizeof mac; ++i)
        mac[i] = expected[i] = (unsigned char)(3 * i);

    ok &= check(memcpy_s(copy, sizeof copy, key, sizeof key) == EOK, "copy");
    ok &= check(memcmp_s(copy, sizeof copy, key, sizeof key, &diff) == EOK && diff == 0,
                "equal keys");
    ok &= check(memzero_s(key, sizeof key) == EOK, "wipe");
    ok &= check(memcmp_s(key, sizeof key, zeros, sizeof zeros, &diff) == EOK && diff == 0,
                "wiped key");

    ok &= check(memcmp_s(mac, sizeof mac, expected, sizeof expected, &diff) == EOK && diff == 0,
                "MAC accepted");
    expected[15] ^= 1;
    ok &= check(memcmp_s(mac, sizeof mac, expected, sizeof expected, &diff) == EOK && diff != 0,
                "MAC refused");

    /* Zero-length copies and moves, constant and not: EOK, nothing written, no handler. */
    ok &= check(memcpy_s(copy, sizeof copy, key, 0) == EOK, "constant empty copy");
    ok &= check(memmove_s(copy, sizeof copy, key, received(0)) == EOK, "empty move");
    ok &= check(memcpy_s(copy, sizeof copy, copy, received(0)) == EOK, "empty copy onto itself");
    ok &= check(copy[0] == (0xa5 ^ 0) && reports == 0, "empty copies touch nothing");

    /* Broken rules keep the native statuses, under the names such code tests. */
    ok &= check(memcpy_s(copy, sizeof copy, key, received(sizeof copy + 1)) == ESLEMAX,
                "smax above dmax");
    ok &= check(copy[0] == 0, "refused copy clears dest");
    ok &= check(memcpy_s(copy, sizeof copy, copy + 1, received(4)) == ESOVRLP, "overlap");
    ok &= check(memzero_s(key, received(RSIZE_MAX_MEM + 1)) == ESLEMAX, "wipe above the limit");
    ok &= check(memcmp_s(mac, sizeof mac, expected, received(0), &diff) == ESZEROL && diff == -1,
                "empty compare");
    ok &= check(reports == 4, "one report per refused call");

    if (!ok)
        return 1;
    puts("safeclib client: ok");
    return 0;
}

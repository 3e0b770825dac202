// The handler that stops the program: one line on standard error, then abort().
//
// It runs where the heap may be corrupt and on any thread, so it allocates nothing, takes no
// lock and uses no stdio: the line is built on the stack and written with one write(2). This is
// the one module of the library that calls outside it (write and abort).

#include "detail/library_source.h"

#include <checked_mem/checked_mem.h>

#include <stddef.h>
#include <stdlib.h>
#include <unistd.h>

namespace {

// Appends what fits of text to the line, keeping room for the status and the line feed.
struct Line {
    char buf[512];
    size_t len = 0;

    void append(const char *text, size_t room)
    {
        while (*text != '\0' && len < room)
            buf[len++] = *text++;
    }
};

// The decimal form of v, written backwards into the end of digits; returns its start.
char *decimal(errno_t v, char (&digits)[16])
{
    char *p = digits + sizeof digits;
    *--p = '\0';
    // Negate through the unsigned type, so that the most negative value is printed right.
    uint32_t u = v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
    do {
        *--p = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u != 0);
    if (v < 0)
        *--p = '-';
    return p;
}

} // namespace

extern "C" void abort_handler_s(const char *msg, void *ptr, errno_t error)
{
    (void)ptr;
    char digits[16];
    const char *status = decimal(error, digits);
    Line line;
    // The message may be cut short, the status and the line feed never are.
    constexpr size_t kTail = sizeof " (status -2147483648)\n";
    line.append("abort_handler_s: ", sizeof line.buf - kTail);
    line.append(msg != nullptr ? msg : "(null)", sizeof line.buf - kTail);
    line.append(" (status ", sizeof line.buf);
    line.append(status, sizeof line.buf);
    line.append(")\n", sizeof line.buf);
    // One write, so that lines from several threads never interleave. Nothing is retried: the
    // process ends next, whatever write returns.
    (void)!write(STDERR_FILENO, line.buf, line.len);
    abort();
}

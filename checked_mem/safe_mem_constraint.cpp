// The process-wide constraint handler slot.

#include "checked_rules.h"

#include <checked_mem/checked_mem.h>

namespace {

// Empty (null) at program start; nothing empties it again once a handler is installed. Every
// access is atomic, so that a thread installing a handler while another reports a failure is
// not a data race; relaxed, because the slot orders nothing else. The compiler's atomic
// builtins, not <atomic>: the library includes no header of the C++ standard library, so that
// it compiles against any C library's headers alone (musl's, which no libstdc++ of Debian's
// matches).
constraint_handler_t mem_handler = nullptr;

} // namespace

extern "C" constraint_handler_t set_mem_constraint_handler_s(constraint_handler_t handler)
{
    return __atomic_exchange_n(&mem_handler, handler != nullptr ? handler : ignore_handler_s,
                               __ATOMIC_RELAXED);
}

void checked_mem::detail::invoke_handler(const char *msg, void *ptr, errno_t error)
{
    constraint_handler_t handler = __atomic_load_n(&mem_handler, __ATOMIC_RELAXED);
    (handler != nullptr ? handler : ignore_handler_s)(msg, ptr, error);
}

extern "C" void invoke_safe_mem_constraint_handler(const char *msg, void *ptr, errno_t error)
{
    checked_mem::detail::invoke_handler(msg, ptr, error);
}

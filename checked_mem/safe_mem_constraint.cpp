// The constraint handler slots: one process-wide, one per thread.

#include "detail/library_source.h"

#include "detail/checked_rules.h"

#include <checked_mem/checked_mem.h>

// Every access to a slot is atomic, through the compiler's builtins rather than <atomic>: the
// library includes no header of the C++ standard library, so that it compiles against a C
// library's headers alone (musl's, which no libstdc++ of Debian's matches).

namespace {

// Empty (null) at program start; nothing empties it again once a handler is installed. Atomic
// so that a thread installing a handler while another reports a failure is not a data race;
// relaxed, because the slot orders nothing else.
constraint_handler_t mem_handler = nullptr;

// The calling thread's own slot. Only its thread can name it, so no other thread ever races on
// it; atomic (relaxed, a plain load and an exchange) so that a signal handler on the same thread
// may install or report while the thread itself does. Constant-initialised and trivially
// destructible: a thread's slot starts empty and ends with the thread with no code run at
// either end (no guard, no destructor registration).
//
// The initial-exec model puts the slot in the static TLS block, at an offset from the thread
// pointer that the loader fixes once: every access is one instruction, never a call. The
// default model for position-independent code (global-dynamic) would call __tls_get_addr, a
// function outside the library, which may allocate the thread's block for a library loaded
// with dlopen. The price: a shared build loaded with dlopen takes its 8 bytes from the static
// TLS space that the C library reserves for such libraries.
[[gnu::tls_model("initial-exec")]] constinit thread_local constraint_handler_t thread_handler =
    nullptr;

constraint_handler_t install_process_handler(constraint_handler_t handler)
{
    return __atomic_exchange_n(&mem_handler, handler != nullptr ? handler : ignore_handler_s,
                               __ATOMIC_RELAXED);
}

} // namespace

extern "C" constraint_handler_t set_mem_constraint_handler_s(constraint_handler_t handler)
{
    return install_process_handler(handler);
}

extern "C" constraint_handler_t set_constraint_handler_s(constraint_handler_t handler)
{
    return install_process_handler(handler);
}

extern "C" constraint_handler_t set_thread_mem_constraint_handler_s(constraint_handler_t handler)
{
    return __atomic_exchange_n(&thread_handler, handler, __ATOMIC_RELAXED);
}

// The thread's handler, else the process-wide one, else ignore_handler_s.
void checked_mem::detail::invoke_handler(const char *msg, void *ptr, errno_t error)
{
    constraint_handler_t handler = __atomic_load_n(&thread_handler, __ATOMIC_RELAXED);
    if (handler == nullptr)
        handler = __atomic_load_n(&mem_handler, __ATOMIC_RELAXED);
    (handler != nullptr ? handler : ignore_handler_s)(msg, ptr, error);
}

extern "C" void invoke_safe_mem_constraint_handler(const char *msg, void *ptr, errno_t error)
{
    checked_mem::detail::invoke_handler(msg, ptr, error);
}

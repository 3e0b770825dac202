// The constraint handler slots: one process-wide, one per thread.

#include "detail/checked_rules.h"

#include <checked_mem/checked_mem.h>

#include <atomic>

namespace {

// Empty (null) at program start; nothing empties it again once a handler is installed. Atomic
// so that a thread installing a handler while another reports a failure is not a data race;
// relaxed, because the slot orders nothing else.
std::atomic<constraint_handler_t> mem_handler{nullptr};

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
[[gnu::tls_model("initial-exec")]] constinit thread_local std::atomic<constraint_handler_t>
    thread_handler{nullptr};

constraint_handler_t install_process_handler(constraint_handler_t handler)
{
    return mem_handler.exchange(handler != nullptr ? handler : ignore_handler_s,
                                std::memory_order_relaxed);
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
    return thread_handler.exchange(handler, std::memory_order_relaxed);
}

// The thread's handler, else the process-wide one, else ignore_handler_s.
void checked_mem::detail::invoke_handler(const char *msg, void *ptr, errno_t error)
{
    constraint_handler_t handler = thread_handler.load(std::memory_order_relaxed);
    if (handler == nullptr)
        handler = mem_handler.load(std::memory_order_relaxed);
    (handler != nullptr ? handler : ignore_handler_s)(msg, ptr, error);
}

extern "C" void invoke_safe_mem_constraint_handler(const char *msg, void *ptr, errno_t error)
{
    checked_mem::detail::invoke_handler(msg, ptr, error);
}

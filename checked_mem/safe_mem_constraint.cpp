// The process-wide constraint handler slot.

#include "detail/checked_rules.h"

#include <checked_mem/checked_mem.h>

#include <atomic>

namespace {

// Empty (null) at program start; nothing empties it again once a handler is installed. Atomic
// so that a thread installing a handler while another reports a failure is not a data race;
// relaxed, because the slot orders nothing else.
std::atomic<constraint_handler_t> mem_handler{nullptr};

} // namespace

extern "C" constraint_handler_t set_mem_constraint_handler_s(constraint_handler_t handler)
{
    return mem_handler.exchange(handler != nullptr ? handler : ignore_handler_s,
                                std::memory_order_relaxed);
}

void checked_mem::detail::invoke_handler(const char *msg, void *ptr, errno_t error)
{
    constraint_handler_t handler = mem_handler.load(std::memory_order_relaxed);
    (handler != nullptr ? handler : ignore_handler_s)(msg, ptr, error);
}

extern "C" void invoke_safe_mem_constraint_handler(const char *msg, void *ptr, errno_t error)
{
    checked_mem::detail::invoke_handler(msg, ptr, error);
}

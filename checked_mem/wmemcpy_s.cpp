// wmemcpy_s: the checked copy of wide characters; dmax and smax count wchar_t elements.

#include "detail/checked_rules.h"

namespace cm = checked_mem::detail;

extern "C" errno_t wmemcpy_s(wchar_t *dest, rsize_t dmax, const wchar_t *src, rsize_t smax)
{
    static constexpr auto messages = CHECKED_MEM_COPY_MESSAGES("wmemcpy_s");
    using W = cm::WideChar;
    return cm::checked_copy<W::Elem, W::limit, W::fill, W::copy, cm::Overlap::refused>(
        reinterpret_cast<W::Elem *>(dest), dmax, reinterpret_cast<const W::Elem *>(src), smax,
        messages);
}

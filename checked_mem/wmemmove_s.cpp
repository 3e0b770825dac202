// wmemmove_s: the checked move of wide characters; dmax and smax count wchar_t elements.

#include "detail/checked_rules.h"

namespace cm = checked_mem::detail;

extern "C" errno_t wmemmove_s(wchar_t *dest, rsize_t dmax, const wchar_t *src, rsize_t smax)
{
    static constexpr auto messages = CHECKED_MEM_COPY_MESSAGES("wmemmove_s");
    using W = cm::WideChar;
    return cm::checked_copy<W::Elem, W::limit, W::fill, W::move, cm::Overlap::allowed>(
        reinterpret_cast<W::Elem *>(dest), dmax, reinterpret_cast<const W::Elem *>(src), smax,
        messages);
}
